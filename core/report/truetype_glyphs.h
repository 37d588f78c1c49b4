// The parts of a TrueType glyph. Many accented and borrowed letters (Greek omicron,
// Cyrillic "Ё" ...) are composite glyphs, drawn from other glyphs that may be
// composite in turn; a font embedded with only the glyphs used must hold all of them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace orvel {

// Every glyph that glyph `glyph` of the TrueType font `font` (the file's bytes) is
// drawn from, its parts' parts too, each once; empty for a simple glyph, a glyph
// that is not there, or a font that cannot be read.
std::vector<std::uint16_t> glyph_parts(std::string_view font, std::uint16_t glyph);

}  // namespace orvel
