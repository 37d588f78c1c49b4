// The texts of the Results page's value and interpretation lines, as functions of
// the scores, the interpretation figures and the test type.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "core/questionnaire/scoring.h"

namespace orvel {

// Shown until the first computation (the dashes are en dashes).
inline constexpr std::string_view INITIAL_UNAIDED_VALUE_TEXT = "Unaided Global: –";
inline constexpr std::string_view INITIAL_AIDED_VALUE_TEXT = "Aided Global: –";
inline constexpr std::string_view INITIAL_BENEFIT_VALUE_TEXT =
    "Global Benefit (Unaided – Aided): –";
inline constexpr std::string_view INITIAL_UNAIDED_INTERPRETATION_TEXT =
    "Unaided interpretation will appear here.";
inline constexpr std::string_view INITIAL_AIDED_INTERPRETATION_TEXT =
    "Aided interpretation will appear here.";
inline constexpr std::string_view INITIAL_BENEFIT_INTERPRETATION_TEXT =
    "Global benefit interpretation will appear here.";

// Where the norms that the interpretation sentences use come from.
inline constexpr std::string_view NORMS_REFERENCE =
    "Normative data for users of WDRC hearing aids, published with the ORVEL questionnaire.";

// The gray note below the sentences: whom the norms are for, then their source.
std::string citation_note_text();

// "Unaided Global: 91.0%", or the incomplete text without a score.
std::string unaided_value_text(std::optional<double> score);
std::string aided_value_text(std::optional<double> score);
// "Global Benefit (Unaided – Aided): -0.0%", or a dash without a benefit.
std::string benefit_value_text(std::optional<double> benefit);

// The sentences that place a score among the norms; without a figure, the text
// that says there were too few completed items.
std::string unaided_interpretation_text(const std::optional<Figure>& better_than);
std::string aided_interpretation_text(const std::optional<Figure>& better_than);
std::string benefit_interpretation_text(const std::optional<Figure>& benefit);

// The line below the value lines that says how many items of each column were
// answered, counted as the scoring counts them: "Answered items: unaided 18 of
// 18, aided 12 of 18", without the aided count where `aided` holds none.
std::string answered_items_text(std::size_t unaided, const std::optional<std::size_t>& aided,
                                std::size_t items);
// The same line for a test of type `test_type`: the aided count shows only for
// the test type "both".
std::string answered_items_text(std::size_t unaided, std::size_t aided, TestType test_type,
                                std::size_t items);

// The lines one computation writes.
struct ResultsTexts {
    struct AidedLines {
        std::string aided_value;
        std::string benefit_value;
        std::string aided_interpretation;
        std::string benefit_interpretation;
    };

    std::string unaided_value;
    std::string unaided_interpretation;
    // Only for the test type "both". Unaided only, the aided and benefit lines are
    // hidden and keep the texts they had.
    std::optional<AidedLines> aided;
};

ResultsTexts results_texts(const GlobalScores& scores, const InterpretationFigures& figures,
                           TestType test_type);

}  // namespace orvel
