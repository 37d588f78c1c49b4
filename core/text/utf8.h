// UTF-8 text as code points: the typed names, item texts and session files are
// UTF-8, and the rules about them count characters, not bytes.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvel {

inline constexpr char32_t REPLACEMENT_CHARACTER = 0xFFFD;

struct CodePoint {
    char32_t value = REPLACEMENT_CHARACTER;
    std::size_t length = 1;  // bytes it takes; an ill-formed byte is passed alone
    bool well_formed = false;
};

// The code point that starts at byte `i` (which must lie inside `text`). A byte
// that does not begin a well-formed sequence (a stray continuation byte, a cut-off,
// overlong or surrogate sequence, anything above U+10FFFF) reads as U+FFFD, one
// byte long.
CodePoint code_point_at(std::string_view text, std::size_t i);

// Every code point; each ill-formed byte becomes one U+FFFD.
std::u32string decode_utf8(std::string_view text);

std::string encode_utf8(std::u32string_view text);

// The offset of the first byte that does not belong to well-formed UTF-8.
std::optional<std::size_t> first_invalid_utf8(std::string_view text);

// `text` without the white space (Unicode, UTF-8 encoded) at its start and end.
std::string_view trim_whitespace(std::string_view text);

}  // namespace orvel
