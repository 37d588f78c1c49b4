// How wide text is in the standard PDF font Helvetica, without the PDF library:
// the report measures its lines with this in every build, with or without libharu.
#pragma once

#include <string_view>

namespace orvel {

// The advance width of the WinAnsi byte `byte` in Helvetica, in thousandths of the
// font size. The control bytes below 0x20 have none.
int helvetica_glyph_width(unsigned char byte);

// The width of `winansi` (bytes in WinAnsi encoding, as to_winansi gives them) in
// Helvetica, in thousandths of the font size: the sum of its glyphs' advance
// widths, without kerning, as the PDF writer draws a string. Exact, as an integer.
long text_width_units(std::string_view winansi);

// The width in points of `winansi` drawn in Helvetica at `size` points.
double text_width(std::string_view winansi, double size);

}  // namespace orvel
