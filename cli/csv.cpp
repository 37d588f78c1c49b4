#include "cli/csv.h"

#include <string_view>

namespace orvel::cli {
namespace {

// The white space that a spreadsheet may trim from the front of a field before it
// looks for a formula (LibreOffice's "Trim spaces"): ASCII white space and the
// no-break space. Its length in bytes at the front of `text`, or 0.
std::size_t white_space_at(std::string_view text) {
    if (text.empty()) return 0;
    switch (text.front()) {
        case ' ':
        case '\t':
        case '\n':
        case '\v':
        case '\f':
        case '\r':
            return 1;
        default:
            return text.starts_with("\xC2\xA0") ? 2 : 0;
    }
}

bool starts_like_a_formula(std::string_view text) {
    if (text.empty()) return false;
    // A tab or carriage return in front is a trigger of its own in some readers.
    if (text.front() == '\t' || text.front() == '\r') return true;
    while (const std::size_t blank = white_space_at(text)) text.remove_prefix(blank);
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
            return true;
        default:
            return false;
    }
}

void append_field(std::string& out, std::string_view prefix, std::string_view value) {
    // One pass over the bytes: find_first_of searches its set once for each byte.
    bool quote = false;
    for (const char c : value) {
        if (c == ',' || c == '"' || c == '\r' || c == '\n') {
            quote = true;
            break;
        }
    }
    if (!quote) {
        out += prefix;
        out += value;
        return;
    }
    out += '"';
    out += prefix;
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
}

}  // namespace

std::string csv_header(const std::vector<Column>& columns) {
    std::string out;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i != 0) out += ',';
        out += columns[i].name;
    }
    out += "\r\n";
    return out;
}

void append_csv_record(std::string& out, const Row& row) {
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != 0) out += ',';
        const Field& field = row[i];
        const bool guard = field.kind == Field::Kind::text && starts_like_a_formula(field.value);
        append_field(out, guard ? "'" : "", field.value);
    }
    out += "\r\n";
}

}  // namespace orvel::cli
