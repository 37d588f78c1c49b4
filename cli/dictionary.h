// The data dictionary: what each column of a run's table holds, as CSV, so that a
// research tool can read the table with the right types.
#pragma once

#include <string>
#include <vector>

#include "cli/columns.h"
#include "core/files/write_result.h"

namespace orvel::cli {

// The header "name,label,type,unit,allowed_values" and a record per column, in
// the table's CSV form (UTF-8, CRLF line ends).
std::string dictionary_csv(const std::vector<Column>& columns);

// Writes the dictionary to `path`, replacing the file only once it is complete.
// A failure holds the system's reason.
WriteResult write_dictionary(const std::string& path, const std::vector<Column>& columns);

}  // namespace orvel::cli
