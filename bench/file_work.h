// The file work alone, as the reference of the commands that save.
#pragma once

#include <QString>

#include <string>

#include "bench/rows.h"

namespace orvel::bench {

// A reference named `what` that writes `bytes` to `path` the way the program saves:
// a new file beside the old one, synced to the disk and renamed over it.
Side written_atomically(const std::string& what, const QString& path, std::string bytes);

}  // namespace orvel::bench
