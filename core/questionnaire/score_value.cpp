/*
 * Keeps a score's number kind intact through conversion and printing. Integers print as plain
 * digits, while real numbers go through write_shortest_real_text, which lets std::to_chars find
 * the digits and exponent and then lays them out again in fixed or exponent notation.
 */
#include "core/questionnaire/score_value.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string_view>

namespace orvel {

ScoreValue ScoreValue::unsigned_integer(std::uint64_t value) {
    // Keeps one representation per whole number. The default comparison also compares which
    // alternative is held, so 5 stored unsigned would differ from 5 stored signed; only 2^63 and
    // above stay unsigned.
    if (value <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) {
        return integer(static_cast<std::int64_t>(value));
    }
    return ScoreValue{value};
}

double ScoreValue::as_double() const {
    if (const auto* i = std::get_if<std::int64_t>(&number)) return static_cast<double>(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&number)) return static_cast<double>(*u);
    return std::get<double>(number);
}

// Writes no terminating zero, so the caller must use the returned length.
std::size_t write_shortest_real_text(double value, char (&text)[SHORTEST_REAL_TEXT_ROOM]) {
    std::size_t length = 0;
    auto put = [&](char c) { text[length++] = c; };
    auto put_text = [&](std::string_view part) {
        std::memcpy(text + length, part.data(), part.size());
        length += part.size();
    };
    if (std::isnan(value)) {
        put_text("NaN");
        return length;
    }
    if (std::isinf(value)) {
        put_text(value < 0 ? "-Infinity" : "Infinity");
        return length;
    }

    // The shortest round-trip digits, in scientific form: [-]d[.ddd]e[+-]xx
    char sci[SHORTEST_REAL_TEXT_ROOM];
    // The error code needs no check: the longest scientific form takes 24 characters, a sign, 17
    // digits, a point and a five-byte exponent.
    const char* const sci_end =
        std::to_chars(sci, sci + sizeof sci, value, std::chars_format::scientific).ptr;
    const char* at = sci;
    const bool negative = *at == '-';
    if (negative) ++at;
    // The significant digits without the point (the first, then those after the
    // point up to the "e"), and the exponent after the "e" and its sign.
    char digits[20];
    std::size_t count = 0;
    digits[count++] = *at++;
    if (*at == '.') {
        ++at;
        while (*at != 'e') digits[count++] = *at++;
    }
    ++at;  // the "e"
    const bool below_one = *at == '-';
    ++at;  // its sign, always written
    int exponent = 0;
    for (; at != sci_end; ++at) exponent = 10 * exponent + (*at - '0');
    if (below_one) exponent = -exponent;

    auto put_digits = [&](std::size_t from, std::size_t to) {
        std::memcpy(text + length, digits + from, to - from);
        length += to - from;
    };
    if (negative) put('-');
    // 0.0001 has exponent -4 and stays fixed; 0.00001 becomes 1e-05. At the other end, exponent 16
    // is the first to switch.
    if (exponent < -4 || exponent >= 16) {
        put(digits[0]);
        if (count > 1) {
            put('.');
            put_digits(1, count);
        }
        const int magnitude = std::abs(exponent);
        put('e');
        put(exponent < 0 ? '-' : '+');
        if (magnitude < 10) put('0');
        length = static_cast<std::size_t>(
            std::to_chars(text + length, text + sizeof text, magnitude).ptr - text);
        return length;
    }
    const int point = exponent + 1;  // digits before the decimal point
    if (point <= 0) {
        // For 0.05 the digit is 5 and point is -1, so one zero goes between the point and the
        // digit.
        put('0');
        put('.');
        for (int i = 0; i < -point; ++i) put('0');
        put_digits(0, count);
    } else if (static_cast<std::size_t>(point) >= count) {
        // For 50.0 the only digit is 5 and point is 2: one zero fills the units place, then ".0"
        // marks it as real.
        put_digits(0, count);
        for (std::size_t i = count; i < static_cast<std::size_t>(point); ++i) put('0');
        put('.');
        put('0');
    } else {
        // For 60.27777777777778 point is 2, which splits the digits after "60".
        put_digits(0, static_cast<std::size_t>(point));
        put('.');
        put_digits(static_cast<std::size_t>(point), count);
    }
    return length;
}

std::string shortest_real_text(double value) {
    char text[SHORTEST_REAL_TEXT_ROOM];
    return std::string(text, write_shortest_real_text(value, text));
}

// The kind shows in the text: integer 50 gives "50", real 50 gives "50.0".
std::string score_text(const ScoreValue& score) {
    if (const auto* i = std::get_if<std::int64_t>(&score.number)) return std::to_string(*i);
    if (const auto* u = std::get_if<std::uint64_t>(&score.number)) return std::to_string(*u);
    return shortest_real_text(std::get<double>(score.number));
}

}  // namespace orvel
