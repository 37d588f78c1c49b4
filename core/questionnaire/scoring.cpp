#include "core/questionnaire/scoring.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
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

// A form's reversed and excluded positions as bits, where they all lie below 64:
// a test of a bit for each answer in place of a walk through the sets.
struct PositionBits {
    std::uint64_t reversed = 0;
    std::uint64_t excluded = 0;
    bool usable = true;  // false when a set holds a position of 64 or more

    explicit PositionBits(const Form& form) {
        for (const auto& [set, bits] :
             {std::pair{&form.reversed, &reversed}, std::pair{&form.global_exclude, &excluded}}) {
            for (const int position : *set) {
                if (position >= 64) {
                    usable = false;
                } else if (position >= 0) {
                    *bits |= std::uint64_t{1} << position;
                }
            }
        }
    }
};

// mean_of_item_scores with the sets as bits, for at most 64 answers: the same
// scores added in the same order, so the same sum, count and mean.
std::optional<double> mean_of_item_scores(const Answers& responses, const PositionBits& bits) {
    long long sum = 0;
    std::size_t count = 0;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        const std::uint64_t bit = std::uint64_t{1} << i;
        if ((bits.excluded & bit) != 0) continue;
        const int position = letter_position(responses[i]);
        if (position < 0) continue;
        sum += (bits.reversed & bit) != 0 ? SCORES_REVERSED[position] : SCORES_NORMAL[position];
        ++count;
    }
    if (count == 0) return std::nullopt;
    return static_cast<double>(sum) / static_cast<double>(count);
}

// The global score of `responses` in `form`: by the bits where they serve.
std::optional<double> global_score(const Answers& responses, const Form& form,
                                   const PositionBits& bits) {
    if (bits.usable && responses.size() <= 64) return mean_of_item_scores(responses, bits);
    return mean_of_item_scores(responses, form.reversed, form.global_exclude);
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

namespace {

// The exact value of |value| times ten, rounded to the nearest whole number, an
// exact tie going to the even one: the digits that std::to_chars writes for it
// with one decimal, without the cost of its general method. Nothing from 2^49 on
// (and for NaN and the infinities), which is left to std::to_chars.
std::optional<std::uint64_t> rounded_tenths(double value) {
    const double magnitude = std::abs(value);
    if (!(magnitude < 0x1p49)) return std::nullopt;
    // magnitude = mantissa * 2^exponent, exactly.
    const auto bits = std::bit_cast<std::uint64_t>(magnitude);
    constexpr int MANTISSA_BITS = 52;
    constexpr std::uint64_t HIDDEN_BIT = std::uint64_t{1} << MANTISSA_BITS;
    const auto biased = static_cast<int>(bits >> MANTISSA_BITS);
    std::uint64_t mantissa = bits & (HIDDEN_BIT - 1);
    int exponent = -1074;  // of the subnormal numbers
    if (biased != 0) {
        mantissa |= HIDDEN_BIT;
        exponent = biased - 1075;
    }
    const std::uint64_t tens = 10 * mantissa;  // below 2^57
    // Below 2^49 the exponent is -4 or less: the tenths are tens / 2^shift.
    const int shift = -exponent;
    if (shift >= 64) return 0;  // below 2^57 / 2^64: less than half a tenth
    const std::uint64_t whole = tens >> shift;
    const std::uint64_t rest = tens & ((std::uint64_t{1} << shift) - 1);
    const std::uint64_t half = std::uint64_t{1} << (shift - 1);
    const bool up = rest > half || (rest == half && (whole & 1) != 0);
    return whole + (up ? 1 : 0);
}

}  // namespace

std::string one_decimal_text(double value) {
    if (const auto tenths = rounded_tenths(value)) {
        // "[-]whole.tenth", written from the end; a minus zero keeps its sign.
        char buffer[24];
        char* const end = buffer + sizeof buffer;
        char* at = end;
        *--at = static_cast<char>('0' + *tenths % 10);
        *--at = '.';
        std::uint64_t whole = *tenths / 10;
        do {
            *--at = static_cast<char>('0' + whole % 10);
            whole /= 10;
        } while (whole != 0);
        if (std::signbit(value)) *--at = '-';
        return std::string(at, end);
    }
    char buffer[64];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, 1);
    if (result.ec != std::errc()) throw std::runtime_error("one_decimal_text: value too large");
    return std::string(buffer, result.ptr);
}

double to_one_decimal(double value) {
    // The decimal text read back, rounded to the nearest double as strtod rounds it,
    // without making a string of it. Below 2^53 tenths, the quotient of the two
    // exact doubles is that nearest double, as IEEE division rounds it.
    if (const auto tenths = rounded_tenths(value)) {
        const double magnitude = static_cast<double>(*tenths) / 10.0;
        return std::signbit(value) ? -magnitude : magnitude;
    }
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
    // The bits of the two forms are made once; form_for_code gives the sets of one.
    static const Form FORM_A = form_for_code("A");
    static const Form FORM_B = form_for_code("B");
    static const PositionBits FORM_A_BITS(FORM_A);
    static const PositionBits FORM_B_BITS(FORM_B);
    const auto same = [&sets](const Form& other) {
        return &sets.reversed == &other.reversed && &sets.global_exclude == &other.global_exclude;
    };
    const PositionBits bits = same(FORM_A)   ? FORM_A_BITS
                              : same(FORM_B) ? FORM_B_BITS
                                             : PositionBits(sets);
    GlobalScores scores;
    scores.unaided = global_score(responses_unaided, sets, bits);
    if (test_type == TestType::both) scores.aided = global_score(responses_aided, sets, bits);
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
