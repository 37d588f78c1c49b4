// What one session file becomes: a record of the table, or the line on standard
// error that says why it was refused.
#pragma once

#include <string>
#include <string_view>

#include "cli/arguments.h"
#include "cli/ordered_runner.h"

namespace orvel::cli {

// Reads the file with the Open tab's reader and checks, scores it and adds its
// record in `format` to `into`, or the line that says why it was refused.
void score_task(const Task& task, Format format, Outcome& into);

// "PATH: reason" and a line feed. The path is shown with U+FFFD for bytes that are
// not UTF-8 and "?" for control characters, so that it keeps to one line.
std::string refusal_line(std::string_view path, std::string_view reason);

}  // namespace orvel::cli
