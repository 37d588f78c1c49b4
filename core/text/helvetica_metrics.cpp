#include "core/text/helvetica_metrics.h"

#include <array>
#include <optional>

#include "core/text/utf8.h"

namespace orvel {
namespace {

// WinAnsi bytes 0x80 to 0x9F; the rest of 0xA0 to 0xFF is Latin-1 itself. Zero
// marks the five codes WinAnsi leaves unused.
constexpr std::array<char32_t, 32> WINANSI_80_9F = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Base letters of the Latin letters outside WinAnsi, by code point; '?' where a
// letter has none. Letters that WinAnsi holds (Œ, Š, Ÿ, Ž, ƒ ...) never get here.
constexpr std::u32string_view LATIN_EXTENDED_A =  // U+0100 to U+017F
    U"AaAaAaCcCcCcCcDd"
    U"DdEeEeEeEeEeGgGg"
    U"GgGgHhHhIiIiIiIi"
    U"Ii??JjKkkLlLlLlL"
    U"lLlNnNnNnnNnOoOo"
    U"OoOoRrRrRrSsSsSs"
    U"SsTtTtTtUuUuUuUu"
    U"UuUuWwYyYZzZzZzs";

constexpr std::u32string_view LATIN_EXTENDED_B =  // U+0180 to U+024F
    U"bBBb???CcDDDd???"
    U"?FfG???IKkl??NnO"
    U"Oo??Pp?????tTtTU"
    U"u?VYyZz?????????"
    U"?????????????AaI"
    U"iOoUuUuUuUuUu?Aa"
    U"Aa\u00C6\u00E6GgGgKkOoOo??"
    U"j???Gg??NnAa\u00C6\u00E6\u00D8\u00F8"
    U"AaAaEeEeIiIiOoOo"
    U"RrRrUuUuSsTt??Hh"
    U"Nd??ZzAaEeOoOoOo"
    U"OoYylntj??ACcLTs"
    U"z??BU?EeJjQqRrYy";

// U+1E00 to U+1E95 and U+1EA0 to U+1EF9 come in capital and small pairs; one
// capital base letter per pair.
constexpr std::string_view LATIN_ADDITIONAL_1E00 =
    "ABBBCDDDDDEEEEEFGHHHHHIIKKKLLLLMMMNNNNOOOOPPRRRRSSSSSTTTTUUUUUVVWWWWWXXYZZZ";
constexpr std::string_view LATIN_ADDITIONAL_1EA0 = "AAAAAAAAAAAAEEEEEEEEIIOOOOOOOOOOOOUUUUUUUYYYY";

static_assert(LATIN_EXTENDED_A.size() == 0x180 - 0x100);
static_assert(LATIN_EXTENDED_B.size() == 0x250 - 0x180);
static_assert(LATIN_ADDITIONAL_1E00.size() * 2 == 0x1E96 - 0x1E00);
static_assert(LATIN_ADDITIONAL_1EA0.size() * 2 == 0x1EFA - 0x1EA0);

char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

std::optional<char32_t> base_letter(char32_t c) {
    char32_t base = U'?';
    if (c >= 0x0100 && c < 0x0100 + LATIN_EXTENDED_A.size()) {
        base = LATIN_EXTENDED_A[c - 0x0100];
    } else if (c >= 0x0180 && c < 0x0180 + LATIN_EXTENDED_B.size()) {
        base = LATIN_EXTENDED_B[c - 0x0180];
    } else if (c >= 0x1E00 && c < 0x1E00 + 2 * LATIN_ADDITIONAL_1E00.size()) {
        base = static_cast<unsigned char>(LATIN_ADDITIONAL_1E00[(c - 0x1E00) / 2]);
        if (c % 2 == 1) base = lower(base);
    } else if (c >= 0x1EA0 && c < 0x1EA0 + 2 * LATIN_ADDITIONAL_1EA0.size()) {
        base = static_cast<unsigned char>(LATIN_ADDITIONAL_1EA0[(c - 0x1EA0) / 2]);
        if (c % 2 == 1) base = lower(base);
    } else if (c == 0x1E9E) {
        base = 0x00DF;  // capital sharp s
    }
    if (base == U'?') return std::nullopt;
    return base;
}

std::optional<char> exact_winansi_byte(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < WINANSI_80_9F.size(); ++i) {
        if (WINANSI_80_9F[i] == c && c != 0) return static_cast<char>(0x80 + i);
    }
    return std::nullopt;
}

char winansi_byte(char32_t c) {
    if (const auto byte = exact_winansi_byte(c)) return *byte;
    if (const auto base = base_letter(c)) return winansi_byte(*base);
    return '?';
}

// Helvetica's advance widths for the 256 WinAnsi bytes, in thousandths of the
// font size; the codes WinAnsi leaves unused (0x7F, 0x81, 0x8D, 0x8F, 0x90, 0x9D)
// take the width of a blank, as the PDF library measures them.
// clang-format off
constexpr std::array<short, 256> WIDTHS = {
       0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 0x00
       0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,   0,  // 0x10
     278, 278, 355, 556, 556, 889, 667, 191, 333, 333, 389, 584, 278, 333, 278, 278,  // 0x20
     556, 556, 556, 556, 556, 556, 556, 556, 556, 556, 278, 278, 584, 584, 584, 556,  // 0x30
    1015, 667, 667, 722, 722, 667, 611, 778, 722, 278, 500, 667, 556, 833, 722, 778,  // 0x40
     667, 778, 722, 667, 611, 722, 667, 944, 667, 667, 611, 278, 278, 278, 469, 556,  // 0x50
     333, 556, 556, 500, 556, 556, 278, 556, 556, 222, 222, 500, 222, 833, 556, 556,  // 0x60
     556, 556, 333, 500, 278, 556, 500, 722, 500, 500, 500, 334, 260, 334, 584, 278,  // 0x70
     556, 278, 222, 556, 333,1000, 556, 556, 333,1000, 667, 333,1000, 278, 611, 278,  // 0x80
     278, 222, 222, 333, 333, 350, 556,1000, 333,1000, 500, 333, 944, 278, 500, 667,  // 0x90
     278, 333, 556, 556, 556, 556, 260, 556, 333, 737, 370, 556, 584, 278, 737, 333,  // 0xA0
     400, 584, 333, 333, 333, 556, 537, 278, 333, 333, 365, 556, 834, 834, 834, 611,  // 0xB0
     667, 667, 667, 667, 667, 667,1000, 722, 667, 667, 667, 667, 278, 278, 278, 278,  // 0xC0
     722, 722, 778, 778, 778, 778, 778, 584, 778, 722, 722, 722, 722, 667, 667, 611,  // 0xD0
     556, 556, 556, 556, 556, 556, 889, 500, 556, 556, 556, 556, 278, 278, 278, 278,  // 0xE0
     556, 556, 556, 556, 556, 556, 556, 584, 611, 556, 556, 556, 556, 500, 556, 500,  // 0xF0
};
// clang-format on

}  // namespace

std::string to_winansi(std::string_view utf8) {
    const std::u32string text = decode_utf8(utf8);
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(winansi_byte(c));
    return out;
}

std::optional<char> winansi_code(char32_t c) { return exact_winansi_byte(c); }

int helvetica_glyph_width(unsigned char byte) { return WIDTHS[byte]; }

int helvetica_char_width(char32_t c) {
    return helvetica_glyph_width(static_cast<unsigned char>(winansi_byte(c)));
}

long text_width_units(std::string_view winansi) {
    long units = 0;
    for (const char c : winansi) units += WIDTHS[static_cast<unsigned char>(c)];
    return units;
}

double text_width(std::string_view winansi, double size) {
    return static_cast<double>(text_width_units(winansi)) * size / 1000.0;
}

double utf8_text_width(std::string_view utf8, double size) {
    return text_width(to_winansi(utf8), size);
}

}  // namespace orvel
