// The table as CSV: RFC 4180, UTF-8 without a byte-order mark, a header row, and
// CRLF after every record.
#pragma once

#include <string>
#include <vector>

#include "cli/row.h"

namespace orvel::cli {

std::string csv_header(const std::vector<Column>& columns);

// Appends one record. A text that begins with "=", "+", "-", "@", a tab or a
// carriage return, also after white space in front (which a spreadsheet may trim
// on import), gets an apostrophe in front, so that a spreadsheet shows it instead
// of running it as a formula; numbers are written as they are.
void append_csv_record(std::string& out, const Row& row);

}  // namespace orvel::cli
