// The table as JSON lines: one object per record, with the columns as members in
// their order. Texts are strings as stored (UTF-8), numbers are JSON numbers in
// the session file's number form, and an absent value is null.
#pragma once

#include <string>
#include <vector>

#include "cli/row.h"

namespace orvel::cli {

// Appends one record and its line feed.
void append_jsonl_record(std::string& out, const std::vector<Column>& columns, const Row& row);

}  // namespace orvel::cli
