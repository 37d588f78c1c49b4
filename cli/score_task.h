// What one session file becomes: a record of the table, or the line on standard
// error that says why it was refused.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cli/arguments.h"
#include "cli/columns.h"
#include "cli/ordered_runner.h"
#include "cli/pseudonym.h"

namespace orvel::cli {

// What every file of a run is written as.
struct ScoreSettings {
    Format format = Format::csv;
    std::vector<Column> columns;       // for csv and jsonl
    const ResearchKey* key = nullptr;  // with --pseudonymise
};

// Reads the file with the Open tab's reader and checks, scores it and adds its
// record in the settings' format to `into`, or the line that says why it was refused.
void score_task(const Task& task, const ScoreSettings& settings, Outcome& into);

// "PATH: reason" and a line feed. The path is shown with U+FFFD for bytes that are
// not UTF-8 and "?" for control characters, so that it keeps to one line.
std::string refusal_line(std::string_view path, std::string_view reason);

}  // namespace orvel::cli
