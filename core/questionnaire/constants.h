// Names of the application and the seven-step answer scale.
#pragma once

#include <array>
#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace orvel {

inline constexpr std::string_view APP_NAME = "ORVEL Questionnaire";
inline constexpr std::string_view APP_PUBLISHER = "Vantelle";
inline constexpr std::string_view FILE_EXT = ".ORV";

inline constexpr int ANSWER_STEPS = 7;

// Position p (0 to 6) is the same answer in every list below.
inline constexpr std::array<std::string_view, ANSWER_STEPS> LETTERS = {"A", "B", "C", "D",
                                                                       "E", "F", "G"};

inline constexpr std::array<std::string_view, ANSWER_STEPS> OPTION_TEXTS_PAGED = {
    "Always (99%)",       "Almost Always (87%)", "Generally (75%)", "Half-the-time (50%)",
    "Occasionally (25%)", "Seldom (12%)",        "Never (1%)"};

// The legend of the all-items page: each letter beside its answer text.
using LetterAndText = std::pair<std::string_view, std::string_view>;
inline constexpr std::array<LetterAndText, ANSWER_STEPS> OPTION_TEXTS_TABLE = [] {
    std::array<LetterAndText, ANSWER_STEPS> table{};
    for (std::size_t p = 0; p < table.size(); ++p) table[p] = {LETTERS[p], OPTION_TEXTS_PAGED[p]};
    return table;
}();

inline constexpr std::array<int, ANSWER_STEPS> SCORES_NORMAL = {99, 87, 75, 50, 25, 12, 1};
inline constexpr std::array<int, ANSWER_STEPS> SCORES_REVERSED = {1, 12, 25, 50, 75, 87, 99};

using ScoreMap = std::map<std::string, int, std::less<>>;

// Letter -> item score; exactly the seven capital letters are keys.
extern const ScoreMap SCORE_MAP_NORMAL;
extern const ScoreMap SCORE_MAP_REVERSED;

// Position of an answer letter in LETTERS, or -1 for anything else ("a", "H", "").
// The letters are one character each and follow each other from 'A', so one
// comparison on the character finds the position.
constexpr int letter_position(std::string_view answer) {
    if (answer.size() != 1) return -1;
    const char c = answer[0];
    return c >= 'A' && c <= 'G' ? c - 'A' : -1;
}
static_assert([] {
    for (int p = 0; p < ANSWER_STEPS; ++p) {
        if (LETTERS[p].size() != 1 || LETTERS[p][0] != 'A' + p) return false;
    }
    return true;
}());

}  // namespace orvel
