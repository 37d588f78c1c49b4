/*
 * Builds one JSON object per row in the caller's string, pairing each field with the column at the
 * same index, so `columns` must be at least as long as the row.
 */
#include "cli/jsonl.h"

#include <string_view>

namespace orvel::cli {
namespace {

constexpr char HEX_DIGITS[] = "0123456789abcdef";

// The text is well-formed UTF-8 (the reader and the path clean-up see to it), so
// only the quote, the backslash and the control characters need escapes.
void append_string(std::string& out, std::string_view text) {
    out += '"';
    for (const char c : text) {
        // Where char is signed, a UTF-8 byte such as 0xC3 is negative and would pass the test
        // below 0x20; the unsigned copy keeps it out of the escapes.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            case '\b':
                out += "\\b";
                break;
            case '\f':
                out += "\\f";
                break;
            default:
                if (byte < 0x20) {
                    out += "\\u00";
                    out += HEX_DIGITS[byte >> 4];
                    out += HEX_DIGITS[byte & 0xF];
                } else {
                    out += c;
                }
        }
    }
    out += '"';
}

}  // namespace

void append_jsonl_record(std::string& out, const std::vector<Column>& columns, const Row& row) {
    out += '{';
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != 0) out += ',';
        append_string(out, columns[i].name);
        out += ':';
        const Field& field = row[i];
        switch (field.kind) {
            case Field::Kind::text:
                append_string(out, field.value);
                break;
            case Field::Kind::number:
                // Goes out without quotes or escapes, so the value must already be a valid JSON
                // number; an empty one would break the line.
                out += field.value;
                break;
            case Field::Kind::absent:
                out += "null";
                break;
        }
    }
    out += "}\n";
}

}  // namespace orvel::cli
