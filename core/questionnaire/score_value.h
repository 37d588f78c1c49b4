// A stored global score. Computed scores are real numbers; a score read from a
// session file keeps the kind of number it was written as, so that it is written
// and printed back the way it was read.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace orvel {

struct ScoreValue {
    // Whole numbers above the signed 64-bit range are held unsigned, and only they.
    std::variant<double, std::int64_t, std::uint64_t> number;

    static ScoreValue real(double value) { return ScoreValue{value}; }
    static ScoreValue integer(std::int64_t value) { return ScoreValue{value}; }
    // Any whole number from 0 to 2^64 - 1.
    static ScoreValue unsigned_integer(std::uint64_t value);

    bool is_integer() const { return !std::holds_alternative<double>(number); }
    double as_double() const;
    friend bool operator==(const ScoreValue&, const ScoreValue&) = default;
};

using StoredScore = std::optional<ScoreValue>;

// The stored score as a number, or none without a score.
inline std::optional<double> score_number(const StoredScore& score) {
    if (!score) return std::nullopt;
    return score->as_double();
}

// The shortest decimal text that reads back to the same double, with at least one
// digit after the point: 50.0, 60.27777777777778, -3.5. Very large or very small
// magnitudes use an exponent (1e+16, 1e-05).
std::string shortest_real_text(double value);

// Room for every text of shortest_real_text: a sign, 17 digits, a point and four
// zeros, or an exponent of five bytes with its "e".
inline constexpr std::size_t SHORTEST_REAL_TEXT_ROOM = 32;

// shortest_real_text written into `text`, for a caller that makes many and keeps
// them elsewhere: its length.
std::size_t write_shortest_real_text(double value, char (&text)[SHORTEST_REAL_TEXT_ROOM]);

// An integer as its digits, a real number as shortest_real_text.
std::string score_text(const ScoreValue& score);

}  // namespace orvel
