// Text in the standard PDF font Helvetica, without the PDF library: the WinAnsi
// bytes that draw it and how wide it is. The report measures its lines with this in
// every build, with or without libharu, and the chart reckons its texts' room.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace orvel {

// Helvetica's capital letters stand this high, in thousandths of the font size.
inline constexpr double HELVETICA_CAP_HEIGHT = 718;

// The text in WinAnsi bytes for the standard fonts. Each character gives exactly
// one byte: itself where WinAnsi holds it, the base letter of any other Latin
// letter that has one ("Ł" gives "L"), and "?" for anything else (an invalid
// UTF-8 byte counts as one character).
std::string to_winansi(std::string_view utf8);

// The WinAnsi byte of `c` itself, from the blank on; none where WinAnsi does not
// hold `c` (no base letter stands in for it).
std::optional<char> winansi_code(char32_t c);

// The advance width of the WinAnsi byte `byte` in Helvetica, in thousandths of the
// font size. The control bytes below 0x20 have none.
int helvetica_glyph_width(unsigned char byte);

// The advance width of the character `c` drawn as to_winansi gives it, in
// thousandths of the font size.
int helvetica_char_width(char32_t c);

// The width of `winansi` (bytes in WinAnsi encoding, as to_winansi gives them) in
// Helvetica, in thousandths of the font size: the sum of its glyphs' advance
// widths, without kerning, as the PDF writer draws a string. Exact, as an integer.
long text_width_units(std::string_view winansi);

// The width in points of `winansi` drawn in Helvetica at `size` points.
double text_width(std::string_view winansi, double size);

// The width in points of `utf8` drawn in Helvetica at `size` points, as to_winansi
// gives its bytes.
double utf8_text_width(std::string_view utf8, double size);

}  // namespace orvel
