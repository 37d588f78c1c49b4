// The session files that the command line names: files as named, and the files
// found in folders, in order.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/ordered_runner.h"

namespace orvel::cli {

// Takes each entry in order, as the task of scoring it: a file to read, or a path
// that could not be searched (`failure` says why). Returns false to stop the walk.
using WalkVisitor = std::function<bool(const Task&)>;

// Whether a name ends in the session ending FILE_EXT (".ORV"), in any case.
bool has_session_ending(std::string_view name);

// Each path in the order given: a file (anything but a folder) as it is, whatever
// its name; a folder searched with its subfolders for names with the session
// ending, in the byte order of the whole paths. Links to folders inside a folder
// are not followed. A path that does not exist, and a folder that cannot be read,
// are entries with a failure. Holds at most a bounded number of names per folder
// level, however many files a folder has. With `reading_threads`, that many threads
// read folders ahead of the walk, side by side; the order is the same. Returns
// false when the visitor stopped it.
bool walk_paths(const std::vector<std::string>& paths, const WalkVisitor& visit,
                unsigned reading_threads = 0);

}  // namespace orvel::cli
