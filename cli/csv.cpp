#include "cli/csv.h"

#include <string_view>

namespace orvel::cli {
namespace {

bool starts_like_a_formula(std::string_view text) {
    if (text.empty()) return false;
    switch (text.front()) {
        case '=':
        case '+':
        case '-':
        case '@':
        case '\t':
        case '\r':
            return true;
        default:
            return false;
    }
}

void append_field(std::string& out, std::string_view prefix, std::string_view value) {
    const bool quote = value.find_first_of(",\"\r\n") != std::string_view::npos;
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
