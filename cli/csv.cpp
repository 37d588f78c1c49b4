#include "cli/csv.h"

#include <bit>
#include <cstdint>
#include <cstring>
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

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// Whether one of the eight bytes of `word` is zero: exact, whatever the bytes.
constexpr bool has_zero_byte(std::uint64_t word) {
    return ((word - EVERY_BYTE) & ~word & HIGH_BITS) != 0;
}

// Whether one of the eight bytes of `word` is a comma, a quote, a carriage return
// or a line feed. All four lie below '-', which most bytes of a field do not, so
// one test passes over most words; the four exact tests follow only where a byte
// lies below it.
constexpr bool needs_quotes(std::uint64_t word) {
    constexpr std::uint64_t BELOW = '-' * EVERY_BYTE;
    if (((word - BELOW) & ~word & HIGH_BITS) == 0) return false;
    return has_zero_byte(word ^ (',' * EVERY_BYTE)) || has_zero_byte(word ^ ('"' * EVERY_BYTE)) ||
           has_zero_byte(word ^ ('\r' * EVERY_BYTE)) || has_zero_byte(word ^ ('\n' * EVERY_BYTE));
}

// The room a record may need past its last byte: the scan below reads the last
// bytes of a field as a whole word.
constexpr std::size_t WORD = sizeof(std::uint64_t);

// Whether the `size` bytes at `text` hold a byte that makes RFC 4180 quote the
// field: a comma, a quote, a carriage return or a line feed. Eight bytes at a
// time, the last word read whole and the bytes past the text replaced: the caller
// sees that a word's length of bytes after the text can be read.
bool must_quote(const char* text, std::size_t size) {
    for (std::size_t done = 0; done < size; done += WORD) {
        std::uint64_t word = 0;
        std::memcpy(&word, text + done, WORD);
        if (done + WORD > size) {
            // Only the bytes of the field count, whatever follows it: those past
            // it become letters, which pass the first test of needs_quotes.
            const std::size_t shift = 8 * (done + WORD - size);
            const std::uint64_t kept = std::endian::native == std::endian::little
                                           ? ~std::uint64_t{0} >> shift
                                           : ~std::uint64_t{0} << shift;
            word = (word & kept) | ('A' * EVERY_BYTE & ~kept);
        }
        if (needs_quotes(word)) return true;
    }
    return false;
}

// The most bytes a field of `size` bytes can take: an apostrophe, the two quotes
// and every byte doubled.
constexpr std::size_t most_bytes(std::size_t size) { return 2 * size + 3; }

// Copies the `size` bytes at `from` to `to`. Most fields are short: those of up to
// sixteen bytes are copied as two words or halves that may overlap, without the
// call of memcpy.
void copy_bytes(char* to, const char* from, std::size_t size) {
    if (size > 2 * WORD) {
        std::memcpy(to, from, size);
    } else if (size >= WORD) {
        std::uint64_t first = 0;
        std::uint64_t last = 0;
        std::memcpy(&first, from, WORD);
        std::memcpy(&last, from + size - WORD, WORD);
        std::memcpy(to, &first, WORD);
        std::memcpy(to + size - WORD, &last, WORD);
    } else if (size >= WORD / 2) {
        std::uint32_t first = 0;
        std::uint32_t last = 0;
        std::memcpy(&first, from, WORD / 2);
        std::memcpy(&last, from + size - WORD / 2, WORD / 2);
        std::memcpy(to, &first, WORD / 2);
        std::memcpy(to + size - WORD / 2, &last, WORD / 2);
    } else {
        for (std::size_t i = 0; i < size; ++i) to[i] = from[i];
    }
}

// Writes the field at `at` and returns the end of what it wrote. The field is
// copied as it is, then checked where it lies; one that must be quoted is written
// again over it.
char* put_field(char* at, bool guard, std::string_view value) {
    char* const field = at;
    if (guard) *at++ = '\'';
    copy_bytes(at, value.data(), value.size());
    if (!must_quote(at, value.size())) return at + value.size();
    at = field;
    *at++ = '"';
    if (guard) *at++ = '\'';
    for (const char c : value) {
        if (c == '"') *at++ = '"';
        *at++ = c;
    }
    *at++ = '"';
    return at;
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
    // The room for the longest record these fields can make, taken at once and
    // written through a pointer, then cut to what was written.
    std::size_t room = 2 + WORD;  // CRLF, and a word for the scan of the last field
    for (const Field& field : row) room += 1 + most_bytes(field.value.size());
    const std::size_t start = out.size();
    out.resize(start + room);
    char* const first = out.data() + start;
    char* at = first;
    for (std::size_t i = 0; i < row.size(); ++i) {
        if (i != 0) *at++ = ',';
        const Field& field = row[i];
        const bool guard = field.kind == Field::Kind::text && starts_like_a_formula(field.value);
        at = put_field(at, guard, field.value);
    }
    *at++ = '\r';
    *at++ = '\n';
    out.resize(start + static_cast<std::size_t>(at - first));
}

}  // namespace orvel::cli
