/*
 * Builds the Results page's lines from scores and figures that may be absent. Two helpers carry
 * the pattern: value_line puts a substitute after the label, while sentence replaces the whole
 * text. The named functions supply the wording, and results_texts combines them for one
 * computation, filling the aided and benefit lines only for the test type "both".
 */
#include "core/results/results_text.h"

namespace orvel {
namespace {

// The label is kept in either case: with the prefix "Aided Global: ", 35.0 gives "Aided Global:
// 35.0%" and no value gives the label followed by `missing`. A score of 0 is a value and is shown
// as one.
std::string value_line(std::string_view prefix, std::optional<double> value,
                       std::string_view missing) {
    std::string text(prefix);
    if (value) {
        text += one_decimal_text(*value);
        text += '%';
    } else {
        text += missing;
    }
    return text;
}

// Unlike in value_line, `missing` has to be a complete sentence, because the prefix is dropped
// when there is no figure.
std::string sentence(std::string_view prefix, const std::optional<Figure>& figure,
                     std::string_view missing) {
    if (!figure) return std::string(missing);
    std::string text(prefix);
    text += figure_text(*figure);
    text += "% of successful hearing-aid users.";
    return text;
}

}  // namespace

std::string citation_note_text() {
    // The first piece ends its own line, so the note takes two lines, with no line end after the
    // reference.
    std::string text = "The results are for patients who use WDRC capable hearing aids.\n";
    text += "Citation: ";
    text += NORMS_REFERENCE;
    return text;
}

std::string unaided_value_text(std::optional<double> score) {
    return value_line("Unaided Global: ", score, "– (incomplete responses)");
}

std::string aided_value_text(std::optional<double> score) {
    return value_line("Aided Global: ", score, "– (incomplete responses)");
}

std::string benefit_value_text(std::optional<double> benefit) {
    // The label fixes the sign: with lower scores better, a positive benefit means the aided score
    // improved.
    return value_line("Global Benefit (Unaided – Aided): ", benefit, "–");
}

std::string unaided_interpretation_text(const std::optional<Figure>& better_than) {
    return sentence("Unaided: Your score is better (lower) than ", better_than,
                    "Unaided: Not enough completed items to compute a global score.");
}

std::string aided_interpretation_text(const std::optional<Figure>& better_than) {
    return sentence("Aided: Your score is better (lower) than ", better_than,
                    "Aided: Not enough completed items to compute a global score.");
}

std::string benefit_interpretation_text(const std::optional<Figure>& benefit) {
    return sentence("Benefit: Your improvement is better than ", benefit,
                    "Benefit: Not enough completed items to compute the global benefit.");
}

std::string answered_items_text(std::size_t unaided, const std::optional<std::size_t>& aided,
                                std::size_t items) {
    const std::string of = " of " + std::to_string(items);
    std::string text = "Answered items: unaided " + std::to_string(unaided) + of;
    // Without an aided count the line ends after the unaided part, rather than showing 0.
    if (aided) text += ", aided " + std::to_string(*aided) + of;
    return text;
}

std::string answered_items_text(std::size_t unaided, std::size_t aided, TestType test_type,
                                std::size_t items) {
    std::optional<std::size_t> shown;
    if (test_type == TestType::both) shown = aided;
    // Three arguments select the overload above; an empty `shown` drops the aided part.
    return answered_items_text(unaided, shown, items);
}

ResultsTexts results_texts(const GlobalScores& scores, const InterpretationFigures& figures,
                           TestType test_type) {
    ResultsTexts texts;
    texts.unaided_value = unaided_value_text(scores.unaided);
    texts.unaided_interpretation =
        unaided_interpretation_text(scores.unaided ? figures.unaided_better_than : std::nullopt);
    if (test_type == TestType::both) {
        // A sentence needs both its score and its figure, so that no line ever
        // shows a percentile for a score that does not exist.
        texts.aided = ResultsTexts::AidedLines{
            aided_value_text(scores.aided),
            benefit_value_text(scores.benefit),
            aided_interpretation_text(scores.aided ? figures.aided_better_than : std::nullopt),
            benefit_interpretation_text(scores.benefit ? figures.benefit : std::nullopt),
        };
    }
    return texts;
}

}  // namespace orvel
