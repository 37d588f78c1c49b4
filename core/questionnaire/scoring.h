// Item scores, global scores, benefit and where they stand among the norms.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/questionnaire/choices.h"
#include "core/questionnaire/item_bank.h"

namespace orvel {

using Answers = std::vector<std::string>;

// Norms for users of WDRC-capable hearing aids: the score (or benefit) that lies
// at each percentile.
extern const std::vector<int> UNAIDED_ANCHORS;
extern const std::vector<int> UNAIDED_PCTS;
extern const std::vector<int> AIDED_ANCHORS;
extern const std::vector<int> AIDED_PCTS;
extern const std::vector<int> BENEFIT_ANCHORS;
extern const std::vector<int> BENEFIT_PCTS;

// Scores of the answers that count, in item order: excluded items, empty answers
// and anything but the seven capital letters are skipped.
std::vector<int> letters_to_scores(const Answers& responses, const IndexSet& reversed_set,
                                   const IndexSet& exclude_set);

// How many entries are one of the seven capital letters: the answers that the
// scoring counts (nothing is excluded from the global score).
std::size_t answered_count(const Answers& responses);

// Mean of the item scores, or nothing when no item counts.
std::optional<double> mean_score(const std::vector<int>& item_scores);

// A percentile is whole when the score lies at or beyond an end anchor and real
// when it was interpolated; the two print differently.
struct Percentile {
    double value = 0.0;
    bool whole = false;
    friend bool operator==(const Percentile&, const Percentile&) = default;
};

std::optional<Percentile> global_percentile(std::optional<double> score,
                                            const std::vector<int>& anchors,
                                            const std::vector<int>& percentiles);

// A figure of an interpretation sentence: a whole number, or a real number
// already brought to one decimal.
struct Figure {
    double value = 0.0;
    bool whole = false;
    friend bool operator==(const Figure&, const Figure&) = default;
};

// value rounded to the nearest tenth, decided on the exact value of the double,
// an exact tie going to the even digit.
double to_one_decimal(double value);
// "91.0", "-0.0": exactly one digit after the point, rounded as above.
std::string one_decimal_text(double value);
// Whole figures print without a point ("95"), real ones with one digit ("50.0").
std::string figure_text(const Figure& figure);

struct GlobalScores {
    std::optional<double> unaided;
    std::optional<double> aided;
    std::optional<double> benefit;
};

// The scores of both answer arrays, with the reversed and exclusion sets of the
// given form code. The aided score (and so the benefit) counts only for the test
// type "both".
GlobalScores compute_global_scores(const Answers& responses_unaided, const Answers& responses_aided,
                                   std::string_view form, TestType test_type);

struct InterpretationFigures {
    std::optional<Figure> unaided_better_than;
    std::optional<Figure> aided_better_than;
    std::optional<Figure> benefit;
};

InterpretationFigures interpretation_figures(const GlobalScores& scores, TestType test_type);

}  // namespace orvel
