#include "core/questionnaire/scoring.h"

#include <charconv>
#include <cstdlib>
#include <numeric>
#include <stdexcept>

#include "core/questionnaire/constants.h"

namespace orvel {

const std::vector<int> UNAIDED_ANCHORS = {38, 54, 63, 70, 79, 86, 99};
const std::vector<int> UNAIDED_PCTS = {5, 20, 35, 50, 65, 80, 95};
const std::vector<int> AIDED_ANCHORS = {10, 18, 26, 33, 41, 51, 82};
const std::vector<int> AIDED_PCTS = {5, 20, 35, 50, 65, 80, 95};
const std::vector<int> BENEFIT_ANCHORS = {-5, 16, 26, 35, 42, 50, 67};
const std::vector<int> BENEFIT_PCTS = {5, 20, 35, 50, 65, 80, 95};

namespace {

// Walks a sorted set of item positions alongside the items in order, so each
// item asks only whether the next position in the set is its own.
class PositionCursor {
public:
    explicit PositionCursor(const IndexSet& set) : next_(set.lower_bound(0)), end_(set.end()) {}

    // Whether index is in the set; index must grow from call to call.
    bool holds(int index) {
        while (next_ != end_ && *next_ < index) ++next_;
        return next_ != end_ && *next_ == index;
    }

private:
    IndexSet::const_iterator next_;
    IndexSet::const_iterator end_;
};

// Calls take(score) for each answer that counts, in item order.
template <typename Take>
void for_each_item_score(const Answers& responses, const IndexSet& reversed_set,
                         const IndexSet& exclude_set, Take take) {
    PositionCursor reversed(reversed_set);
    PositionCursor excluded(exclude_set);
    for (std::size_t i = 0; i < responses.size(); ++i) {
        const int index = static_cast<int>(i);
        if (excluded.holds(index)) continue;
        const int position = letter_position(responses[i]);
        if (position < 0) continue;
        take(reversed.holds(index) ? SCORES_REVERSED[position] : SCORES_NORMAL[position]);
    }
}

// mean_score(letters_to_scores(...)) without building the list of scores.
std::optional<double> mean_of_item_scores(const Answers& responses, const IndexSet& reversed_set,
                                          const IndexSet& exclude_set) {
    long long sum = 0;
    std::size_t count = 0;
    for_each_item_score(responses, reversed_set, exclude_set, [&](int score) {
        sum += score;
        ++count;
    });
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(count);
}

}  // namespace

std::vector<int> letters_to_scores(const Answers& responses, const IndexSet& reversed_set,
                                   const IndexSet& exclude_set) {
    std::vector<int> scores;
    scores.reserve(responses.size());
    for_each_item_score(responses, reversed_set, exclude_set,
                        [&](int score) { scores.push_back(score); });
    return scores;
}

std::size_t answered_count(const Answers& responses) {
    std::size_t count = 0;
    for (const std::string& answer : responses) {
        if (letter_position(answer) >= 0) ++count;
    }
    return count;
}

std::optional<double> mean_score(const std::vector<int>& item_scores) {
    if (item_scores.empty()) return std::nullopt;
    const long long sum = std::accumulate(item_scores.begin(), item_scores.end(), 0LL);
    return static_cast<double>(sum) / static_cast<double>(item_scores.size());
}

std::optional<Percentile> global_percentile(std::optional<double> score,
                                            const std::vector<int>& anchors,
                                            const std::vector<int>& percentiles) {
    if (!score || anchors.empty() || anchors.size() != percentiles.size()) return std::nullopt;
    const double s = *score;
    if (s <= anchors.front()) return Percentile{static_cast<double>(percentiles.front()), true};
    if (s >= anchors.back()) return Percentile{static_cast<double>(percentiles.back()), true};
    for (std::size_t k = 0; k + 1 < anchors.size(); ++k) {
        const int lower = anchors[k];
        const int upper = anchors[k + 1];
        if (lower <= s && s <= upper) {
            const double ratio = (s - lower) / static_cast<double>(upper - lower);
            return Percentile{percentiles[k] + ratio * (percentiles[k + 1] - percentiles[k]),
                              false};
        }
    }
    return std::nullopt;  // NaN falls through every comparison
}

std::string one_decimal_text(double value) {
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) throw std::runtime_error("one_decimal_text: value too large");
    return std::string(buffer, result.ptr);
}

double to_one_decimal(double value) {
    // The decimal text read back, rounded to the nearest double as strtod rounds it,
    // without making a string of it.
    char buffer[64];
    const auto written =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (written.ec != std::errc()) throw std::runtime_error("one_decimal_text: value too large");
    double rounded = 0.0;
    std::from_chars(buffer, written.ptr, rounded);
    return rounded;
}

std::string figure_text(const Figure& figure) {
    if (figure.whole) return std::to_string(static_cast<long long>(figure.value));
    return one_decimal_text(figure.value);
}

GlobalScores compute_global_scores(const Answers& responses_unaided, const Answers& responses_aided,
                                   std::string_view form, TestType test_type) {
    const Form sets = form_for_code(form);
    GlobalScores scores;
    scores.unaided = mean_of_item_scores(responses_unaided, sets.reversed, sets.global_exclude);
    if (test_type == TestType::both) {
        scores.aided = mean_of_item_scores(responses_aided, sets.reversed, sets.global_exclude);
    }
    if (scores.unaided && scores.aided) scores.benefit = *scores.unaided - *scores.aided;
    return scores;
}

namespace {

std::optional<Figure> better_than(std::optional<Percentile> pct) {
    if (!pct) return std::nullopt;
    if (pct->whole) return Figure{100.0 - pct->value, true};
    return Figure{to_one_decimal(100.0 - pct->value), false};
}

std::optional<Figure> as_figure(std::optional<Percentile> pct) {
    if (!pct) return std::nullopt;
    if (pct->whole) return Figure{pct->value, true};
    return Figure{to_one_decimal(pct->value), false};
}

}  // namespace

InterpretationFigures interpretation_figures(const GlobalScores& scores, TestType test_type) {
    InterpretationFigures figures;
    figures.unaided_better_than =
        better_than(global_percentile(scores.unaided, UNAIDED_ANCHORS, UNAIDED_PCTS));
    if (test_type == TestType::both) {
        figures.aided_better_than =
            better_than(global_percentile(scores.aided, AIDED_ANCHORS, AIDED_PCTS));
        figures.benefit =
            as_figure(global_percentile(scores.benefit, BENEFIT_ANCHORS, BENEFIT_PCTS));
    }
    return figures;
}

}  // namespace orvel
