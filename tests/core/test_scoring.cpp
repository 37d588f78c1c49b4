// Item scores, global scores, benefit, percentiles and the one-decimal figures.
#include <QtTest>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/score_value.h"
#include "core/questionnaire/scoring.h"

using namespace orvel;

// Checks the scoring functions in two ways: against fixed numbers in tables, and against slow
// reference versions over thousands of inputs. The helpers in the unnamed namespace supply both
// the inputs and the references, so scores_by_the_maps and shortest_text_the_plain_way must stay
// independent of the functions they judge. The tests roughly follow the path of a score, from
// letters to item scores, to means and benefit, to percentiles, and on to the printed figures. The
// generated inputs start from fixed seeds, so a failure comes back on every run. No test depends
// on another.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(orvel::Answers)

namespace {

Answers answers(std::initializer_list<const char*> letters) {
    Answers a;
    for (const char* l : letters) a.emplace_back(l);
    return a;
}

Answers all_of(const char* letter, std::size_t n = 18) { return Answers(n, letter); }

// The shortest round-trip text made the plain way, piece by piece in strings: the
// digits and exponent of the scientific form, then placed around the point.
std::string shortest_text_the_plain_way(double value) {
    // These come first because the code below expects digits and an exponent, which to_chars does
    // not give for them. NaN loses its sign here, infinity keeps it.
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-Infinity" : "Infinity";
    char buffer[64];
    // Without a precision, to_chars writes the fewest digits that read back as the same double.
    // The longest such text, as in -1.7976931348623157e+308, has 24 characters, so the buffer has
    // ample room.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
    std::string_view sci(buffer, static_cast<std::size_t>(result.ptr - buffer));
    std::string sign;
    // The sign is taken from the text and not from value < 0, which is false for -0.0; that value
    // arrives as -0e+00 and has to end as -0.0.
    if (sci.front() == '-') {
        sign = "-";
        sci.remove_prefix(1);
    }
    const std::size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits.push_back(c);
    }
    // The exponent is copied into a string because atoi needs a terminating NUL, which the view
    // into the buffer lacks. It accepts the leading sign, so +01 gives 1 and -04 gives -4.
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    // Exponents from -4 to 15 are written out in full, others keep the exponent form: 0.0001 stays
    // as it is, 0.00001 becomes 1e-05, 1e15 is written with 16 digits before the point and 1e16
    // becomes 1e+16.
    if (exponent < -4 || exponent >= 16) {
        std::string text = sign + digits.substr(0, 1);
        if (digits.size() > 1) text += "." + digits.substr(1);
        const int magnitude = std::abs(exponent);
        text += exponent < 0 ? "e-" : "e+";
        if (magnitude < 10) text += "0";
        return text + std::to_string(magnitude);
    }
    // point counts the digits that belong before the decimal point. For 12.5 the scientific form
    // is 1.25e+01, so digits is 125, the exponent 1 and point 2, which splits it into 12 and 5.
    const int point = exponent + 1;
    std::string integer_part;
    std::string fraction_part;
    if (point <= 0) {
        integer_part = "0";
        fraction_part = std::string(static_cast<std::size_t>(-point), '0') + digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        integer_part = digits + std::string(static_cast<std::size_t>(point) - digits.size(), '0');
    } else {
        integer_part = digits.substr(0, static_cast<std::size_t>(point));
        fraction_part = digits.substr(static_cast<std::size_t>(point));
    }
    // A whole value leaves no fraction, and the added zero keeps it recognisable as a real: 50
    // becomes 50.0.
    if (fraction_part.empty()) fraction_part = "0";
    return sign + integer_part + "." + fraction_part;
}

// Doubles of every kind: the means and benefits that answers give, the edges where
// the text takes or leaves an exponent, one step to either side of them, the
// extremes, and random bit patterns.
std::vector<double> doubles_of_every_kind() {
    std::vector<double> values = {0.0,
                                  -0.0,
                                  std::numeric_limits<double>::min(),
                                  std::numeric_limits<double>::denorm_min(),
                                  -std::numeric_limits<double>::denorm_min(),
                                  std::numeric_limits<double>::max(),
                                  std::numeric_limits<double>::lowest(),
                                  std::numeric_limits<double>::infinity(),
                                  -std::numeric_limits<double>::infinity(),
                                  std::numeric_limits<double>::quiet_NaN()};
    // A mean is a sum of scores of at most 99 divided by up to 18 answers; this walks through
    // those quotients. The negative sums bring in values like the benefits below zero.
    for (int count = 1; count <= 18; ++count) {
        for (int sum = -99 * count; sum <= 99 * count; ++sum) values.push_back(double(sum) / count);
    }
    // The range goes past both ends of double: 10 to the -330 underflows to 0, whose upper
    // neighbour is the smallest denormal, and 10 to the 310 overflows to infinity, whose lower
    // neighbour is the largest finite value.
    for (int exponent = -330; exponent <= 310; ++exponent) {
        const double edge = std::pow(10.0, exponent);
        for (double v : {edge, std::nextafter(edge, 0.0), std::nextafter(edge, HUGE_VAL)}) {
            values.push_back(v);
            values.push_back(-v);
            values.push_back(1.5 * v);
        }
    }
    // An xorshift generator must start from a non-zero state, since zero would only ever produce
    // zero. Copying the bits, rather than converting the number, can reach all parts of the range,
    // including NaNs, infinities and denormals.
    std::uint64_t state = 0x9E3779B97F4A7C15ULL;
    for (int i = 0; i < 200000; ++i) {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        double v = 0;
        std::memcpy(&v, &state, sizeof v);
        values.push_back(v);
    }
    return values;
}

// The item scores worked out the slow, plain way: the letter looked up in the
// letter -> score maps, the positions in the sets one by one.
std::vector<int> scores_by_the_maps(const Answers& responses, const IndexSet& reversed_set,
                                    const IndexSet& exclude_set) {
    std::vector<int> scores;
    for (std::size_t i = 0; i < responses.size(); ++i) {
        const int index = static_cast<int>(i);
        // Exclusion is tested before the letter, so an excluded item leaves no entry in the
        // result, nor does a blank or unknown one. The result can therefore be shorter than the
        // input, and its indices need not match the item positions.
        if (exclude_set.count(index) != 0) continue;
        const ScoreMap& map =
            reversed_set.count(index) != 0 ? SCORE_MAP_REVERSED : SCORE_MAP_NORMAL;
        const auto found = map.find(responses[i]);
        if (found != map.end()) scores.push_back(found->second);
    }
    return scores;
}

// Every entry a session file could hold that is close to an answer letter.
std::vector<std::string> entries_near_the_letters() {
    std::vector<std::string> entries = {"",  " ", "A ", " A", "AA",       "AB", "GA",
                                        "-", "1", "?",  "Ä",  "\xc3\x81", "A\n"};
    entries.emplace_back(std::string(1, '\0'));
    // The length is passed because the constructor from a plain pointer would stop at the NUL and
    // yield the valid answer A.
    entries.emplace_back(std::string("A\0", 2));
    // Each single byte except NUL, which is added above. The letters A to G are among them and are
    // the only entries here that count; some others repeat entries of the first list, which does
    // no harm.
    for (int c = 1; c < 256; ++c) entries.emplace_back(1, static_cast<char>(c));
    return entries;
}

// Any name other than unaided and aided falls through to benefit, so a misspelt column in a row
// would be tested against the benefit table. pcts_of must make the same choice, because the two
// lists are used as pairs.
const std::vector<int>& anchors_of(const QString& column) {
    if (column == "unaided") return UNAIDED_ANCHORS;
    if (column == "aided") return AIDED_ANCHORS;
    return BENEFIT_ANCHORS;
}

const std::vector<int>& pcts_of(const QString& column) {
    if (column == "unaided") return UNAIDED_PCTS;
    if (column == "aided") return AIDED_PCTS;
    return BENEFIT_PCTS;
}

}  // namespace

class ScoringTest : public QObject {
    Q_OBJECT

private slots:
    void item_scores_skip_what_does_not_count() {
        // A scores 99, G scores 1 and D scores 50; the blank, the lower-case b, H and X leave no
        // score at all. Reversing positions 0 and 5 swaps the first two to 1 and 99, while D stays
        // at 50. Excluding 0 and 6 leaves only the G.
        const Answers a = answers({"A", "", "b", "H", "X", "G", "D"});
        QCOMPARE(letters_to_scores(a, {}, {}), (std::vector<int>{99, 1, 50}));
        QCOMPARE(letters_to_scores(a, {0, 5}, {}), (std::vector<int>{1, 99, 50}));
        QCOMPARE(letters_to_scores(a, {}, {0, 6}), (std::vector<int>{1}));
        // An entry beyond the form's last item is scored as a normal item.
        Answers longer = all_of("", 20);
        longer[19] = "A";
        QCOMPARE(letters_to_scores(longer, FORM_A_REVERSED, {}), (std::vector<int>{99}));
    }

    void answered_count_data() {
        QTest::addColumn<Answers>("responses");
        QTest::addColumn<int>("count");
        QTest::newRow("all blank") << all_of("") << 0;
        QTest::newRow("nothing at all") << Answers{} << 0;
        QTest::newRow("every letter") << answers({"A", "B", "C", "D", "E", "F", "G"}) << 7;
        QTest::newRow("full form") << all_of("D") << 18;
        QTest::newRow("not answers") << answers({"a", "H", "X", "AB", " A", "A ", "", "-"}) << 0;
        QTest::newRow("mixed") << answers({"G", "", "b", "C", "h", "A"}) << 3;
        QTest::newRow("longer than a form") << all_of("B", 20) << 20;
    }
    void answered_count() {
        QFETCH(Answers, responses);
        QFETCH(int, count);
        // The qualified name is needed because the slot of the same name hides the function inside
        // the class.
        QCOMPARE(orvel::answered_count(responses), std::size_t(count));
        // The count is exactly what the global score's mean divides by, in either form.
        for (const char* code : {"A", "B"}) {
            const Form form = form_for_code(code);
            // The full row must give 18 scores in either form, so this also fails if a form's
            // global exclusion set names a position that a row has answered.
            QCOMPARE(letters_to_scores(responses, form.reversed, form.global_exclude).size(),
                     std::size_t(count));
        }
    }

    void every_entry_scores_as_the_maps_say() {
        const std::vector<std::string> entries = entries_near_the_letters();
        // Positions -1, 5 and 40 do not exist in the two-item list and have to be ignored; 0 and 1
        // decide the treatment of the entry and of the C after it. Each set serves as reversed and
        // as excluded, which gives 36 pairs, including pairs where an item is in both sets and
        // must be left out.
        const std::vector<IndexSet> sets = {{}, {0}, {1}, {0, 1}, {-1, 0, 5}, {1, 40}};
        for (const std::string& entry : entries) {
            const auto normal = SCORE_MAP_NORMAL.find(entry);
            const int position = letter_position(entry);
            QCOMPARE(position >= 0, normal != SCORE_MAP_NORMAL.end());
            if (position >= 0) {
                QCOMPARE(std::string(LETTERS[position]), entry);
                QCOMPARE(SCORES_NORMAL[position], normal->second);
                QCOMPARE(SCORES_REVERSED[position], SCORE_MAP_REVERSED.at(entry));
            }
            const Answers pair = {entry, "C"};
            QCOMPARE(orvel::answered_count(pair), std::size_t(position >= 0 ? 2 : 1));
            for (const IndexSet& reversed : sets) {
                for (const IndexSet& excluded : sets) {
                    QCOMPARE(letters_to_scores(pair, reversed, excluded),
                             scores_by_the_maps(pair, reversed, excluded));
                }
            }
        }
    }

    void random_answers_score_as_the_maps_say() {
        // Answer lists of every length up to beyond a form, mixing letters with
        // entries that do not count, against both forms' sets and odd ones.
        const std::vector<std::string> entries = entries_near_the_letters();
        std::vector<std::pair<IndexSet, IndexSet>> sets = {
            {FORM_A_REVERSED, FORM_A_GLOBAL_EXCLUDE},
            {FORM_B_REVERSED, FORM_B_GLOBAL_EXCLUDE},
            {FORM_A_REVERSED_AS_WRITTEN, FORM_A_GLOBAL_EXCLUDE_AS_WRITTEN},
            {FORM_B_REVERSED_AS_WRITTEN, FORM_B_GLOBAL_EXCLUDE_AS_WRITTEN},
            {{0, 2, 4, 30}, {1, 2, 17, 19}}};
        std::uint32_t state = 12345;
        const auto next = [&state](std::uint32_t below) {
            // A linear congruential generator with a fixed start. Its low bits repeat after short
            // cycles, so the lowest eight are dropped before the remainder is taken; below must
            // not be zero.
            state = state * 1664525u + 1013904223u;
            return (state >> 8) % below;
        };
        for (int round = 0; round < 3000; ++round) {
            Answers responses(next(27));
            for (std::string& answer : responses) {
                answer = next(3) != 0 ? std::string(LETTERS[next(ANSWER_STEPS)])
                                      : entries[next(static_cast<std::uint32_t>(entries.size()))];
            }
            const std::size_t letters = static_cast<std::size_t>(
                std::count_if(responses.begin(), responses.end(),
                              [](const std::string& a) { return SCORE_MAP_NORMAL.count(a) != 0; }));
            QCOMPARE(orvel::answered_count(responses), letters);
            for (const auto& [reversed, excluded] : sets) {
                const std::vector<int> expected = scores_by_the_maps(responses, reversed, excluded);
                QCOMPARE(letters_to_scores(responses, reversed, excluded), expected);
            }
            // The expected values take their sets from form_for_code, so for the unknown code ?
            // the scoring must pick the same form as that function, whichever it is.
            for (const char* code : {"A", "B", "?"}) {
                const Form form = form_for_code(code);
                // The same answers back to front: positions change, so reversed scoring hits other
                // letters and the aided mean can differ from the unaided one.
                const Answers aided(responses.rbegin(), responses.rend());
                for (const TestType type : {TestType::unaided, TestType::both}) {
                    const GlobalScores s = compute_global_scores(responses, aided, code, type);
                    // The expectation uses mean_score itself, so this test judges which scores
                    // enter the mean; the mean's own arithmetic is held by the fixed numbers in
                    // global_scores_data.
                    const std::optional<double> unaided = mean_score(
                        scores_by_the_maps(responses, form.reversed, form.global_exclude));
                    const std::optional<double> aided_mean =
                        type == TestType::both ? mean_score(scores_by_the_maps(aided, form.reversed,
                                                                               form.global_exclude))
                                               : std::nullopt;
                    // Comparing optionals goes through operator==, so the doubles must match
                    // exactly. QCOMPARE on two plain doubles, as in the benefit line below, allows
                    // a small relative difference.
                    QCOMPARE(s.unaided, unaided);
                    QCOMPARE(s.aided, aided_mean);
                    QCOMPARE(s.benefit.has_value(), unaided && aided_mean);
                    if (s.benefit) QCOMPARE(*s.benefit, *unaided - *aided_mean);
                }
            }
        }
    }

    // The global scores of lists on either side of 64 entries, where the mean
    // leaves the bits of the forms' sets for the sets themselves, hold to the maps.
    void global_scores_of_long_lists_score_as_the_maps_say() {
        for (const std::size_t length : {std::size_t(63), std::size_t(64), std::size_t(65),
                                         std::size_t(70), std::size_t(200)}) {
            for (const char* code : {"A", "B"}) {
                const Form form = form_for_code(code);
                Answers responses(length);
                for (std::size_t i = 0; i < length; ++i) {
                    // Every fifth entry is blank, starting at index 3. As 3 and 7 have no common
                    // factor, the index runs through all seven letters in steps of three before it
                    // repeats.
                    responses[i] = i % 5 == 3 ? "" : std::string(LETTERS[(i * 3) % ANSWER_STEPS]);
                }
                const Answers aided(responses.rbegin(), responses.rend());
                const GlobalScores s =
                    compute_global_scores(responses, aided, code, TestType::both);
                QCOMPARE(s.unaided, mean_score(scores_by_the_maps(responses, form.reversed,
                                                                  form.global_exclude)));
                QCOMPARE(s.aided,
                         mean_score(scores_by_the_maps(aided, form.reversed, form.global_exclude)));
            }
        }
    }

    void global_scores_data() {
        QTest::addColumn<Answers>("unaided");
        QTest::addColumn<Answers>("aided");
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<std::optional<double>>("global_unaided");
        QTest::addColumn<std::optional<double>>("global_aided");
        QTest::addColumn<std::optional<double>>("benefit");
        const std::optional<double> none;

        Answers one = all_of("");
        one[1] = "B";
        // In Form A index 0 is reversed, so G there scores 99; with C at 75 and A at 99 the mean
        // is 273 / 3 = 91. The aided answers score 1 for the reversed A plus 37 for E and F
        // together, which makes 38 / 3.
        Answers unaided3 = all_of("");
        unaided3[0] = "G";
        unaided3[1] = "C";
        unaided3[2] = "A";
        Answers aided3 = all_of("");
        aided3[0] = "A";
        aided3[1] = "E";
        aided3[2] = "F";

        QTest::newRow("all empty") << all_of("") << all_of("") << "A"
                                   << "both" << none << none << none;
        QTest::newRow("unaided only ignores a full aided array")
            << all_of("D") << all_of("A") << "A"
            << "unaided" << std::optional(50.0) << none << none;
        // Without a test type the full aided list is ignored exactly as for "unaided", so no aided
        // mean and no benefit appear.
        QTest::newRow("no test type chosen") << all_of("D") << all_of("A") << "A"
                                             << "" << std::optional(50.0) << none << none;
        QTest::newRow("one answered item") << one << all_of("") << "A"
                                           << "both" << std::optional(87.0) << none << none;
        QTest::newRow("D everywhere, Form A")
            << all_of("D") << all_of("D") << "A"
            << "both" << std::optional(50.0) << std::optional(50.0) << std::optional(0.0);
        QTest::newRow("D everywhere, Form B")
            << all_of("D") << all_of("D") << "B"
            << "both" << std::optional(50.0) << std::optional(50.0) << std::optional(0.0);
        // A normal B scores 87; the reversed positions of Form B pull the mean down to 62, so
        // reversal left out of account would show here. D would hide it, as it scores 50 in both
        // directions.
        QTest::newRow("B everywhere, Form B") << all_of("B") << all_of("") << "B"
                                              << "unaided" << std::optional(62.0) << none << none;
        QTest::newRow("complete example")
            << unaided3 << aided3 << "A"
            << "both" << std::optional(91.0) << std::optional(38.0 / 3.0)
            << std::optional(91.0 - 38.0 / 3.0);
        // Answers given under Form A, scored with Form B's reversed set at the same
        // positions: index 0 is normal in Form B.
        QTest::newRow("scored with the form chosen now")
            << unaided3 << all_of("") << "B"
            << "unaided" << std::optional((1 + 75 + 99) / 3.0) << none << none;
        QTest::newRow("aided answers without unaided ones")
            << all_of("") << all_of("D") << "A"
            << "both" << none << std::optional(50.0) << none;
    }

    void global_scores() {
        QFETCH(Answers, unaided);
        QFETCH(Answers, aided);
        QFETCH(QString, form);
        QFETCH(QString, test_type);
        QFETCH(std::optional<double>, global_unaided);
        QFETCH(std::optional<double>, global_aided);
        QFETCH(std::optional<double>, benefit);
        const GlobalScores s = compute_global_scores(unaided, aided, form.toStdString(),
                                                     test_type_for_code(test_type.toStdString()));
        QCOMPARE(s.unaided, global_unaided);
        QCOMPARE(s.aided, global_aided);
        QCOMPARE(s.benefit, benefit);
    }

    void percentiles_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("score");
        QTest::addColumn<double>("percentile");
        QTest::addColumn<bool>("whole");
        QTest::newRow("unaided 30 clamped low") << "unaided" << 30.0 << 5.0 << true;
        QTest::newRow("unaided 38 at the first anchor") << "unaided" << 38.0 << 5.0 << true;
        QTest::newRow("unaided 42 interpolated") << "unaided" << 42.0 << 8.75 << false;
        QTest::newRow("unaided 60") << "unaided" << 60.0 << 30.0 << false;
        // In these rows whole is true at or beyond the first and last anchors, where the
        // percentile is the table's own end value. An interior anchor such as 70 gives a round 50
        // too, but is not marked whole, so its figure is later printed as 50.0.
        QTest::newRow("unaided 70 interior anchor") << "unaided" << 70.0 << 50.0 << false;
        QTest::newRow("unaided 99 at the last anchor") << "unaided" << 99.0 << 95.0 << true;
        QTest::newRow("aided 10 at the first anchor") << "aided" << 10.0 << 5.0 << true;
        QTest::newRow("aided 25") << "aided" << 25.0 << 33.125 << false;
        QTest::newRow("aided 33 interior anchor") << "aided" << 33.0 << 50.0 << false;
        QTest::newRow("aided 82 at the last anchor") << "aided" << 82.0 << 95.0 << true;
        QTest::newRow("benefit -10 clamped low") << "benefit" << -10.0 << 5.0 << true;
        QTest::newRow("benefit -5 at the first anchor") << "benefit" << -5.0 << 5.0 << true;
        // 0 is 5 above the first anchor at -5, in a step 21 wide that raises the percentile by 15:
        // 5 + 5/21 * 15 = 8.571...
        QTest::newRow("benefit 0") << "benefit" << 0.0 << 5.0 + (5.0 / 21.0) * 15 << false;
        QTest::newRow("benefit 20") << "benefit" << 20.0 << 26.0 << false;
        QTest::newRow("benefit 67 at the last anchor") << "benefit" << 67.0 << 95.0 << true;
        QTest::newRow("benefit 80 clamped high") << "benefit" << 80.0 << 95.0 << true;
    }

    void percentiles() {
        QFETCH(QString, column);
        QFETCH(double, score);
        QFETCH(double, percentile);
        QFETCH(bool, whole);
        const auto p = global_percentile(score, anchors_of(column), pcts_of(column));
        QVERIFY(p.has_value());
        QCOMPARE(p->whole, whole);
        QCOMPARE(p->value, percentile);
    }

    void percentile_of_nothing_is_nothing() {
        QVERIFY(!global_percentile(std::nullopt, UNAIDED_ANCHORS, UNAIDED_PCTS));
        // NaN compares false with every anchor, so range checks alone cannot place it; it must
        // give no percentile, like an absent score.
        QVERIFY(!global_percentile(std::numeric_limits<double>::quiet_NaN(), UNAIDED_ANCHORS,
                                   UNAIDED_PCTS));
    }

    void one_decimal_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("91.0") << 91.0 << "91.0";
        QTest::newRow("12.666...") << 38.0 / 3.0 << "12.7";
        QTest::newRow("tie 45.25 to even") << 45.25 << "45.2";
        QTest::newRow("34.75 to even") << 34.75 << "34.8";
        QTest::newRow("tie 91.25 to even") << 91.25 << "91.2";
        // Beyond the tenths 66.875 leaves 0.075, more than half a tenth, so it simply rounds up.
        // Only a remainder of exactly 0.05, as in 45.25, is a tie.
        QTest::newRow("66.875 is no tie") << 66.875 << "66.9";
        QTest::newRow("negative") << -10.0 << "-10.0";
        QTest::newRow("tiny negative") << -0.04999 << "-0.0";
        QTest::newRow("0.05 is just below its tie in binary") << 0.05 << "0.1";
        QTest::newRow("0.15 lies below 0.15") << 0.15 << "0.1";
    }

    void one_decimal() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(one_decimal_text(value)), text);
    }

    // The interpretation figures of the worked examples.
    void figures_data() {
        QTest::addColumn<std::optional<double>>("unaided");
        QTest::addColumn<std::optional<double>>("aided");
        QTest::addColumn<QString>("unaided_figure");
        QTest::addColumn<QString>("aided_figure");
        QTest::addColumn<QString>("benefit_figure");
        const std::optional<double> none;
        QTest::newRow("unaided 30") << std::optional(30.0) << none << "95"
                                    << ""
                                    << "";
        // Unaided and aided figures are 100 minus the percentile: 42 gives 8.75, then 91.25, whose
        // tie goes down to 91.2. The benefit figure is the percentile itself, so a benefit of 0
        // gives 8.571... and prints as 8.6.
        QTest::newRow("unaided 42") << std::optional(42.0) << none << "91.2"
                                    << ""
                                    << "";
        QTest::newRow("unaided 60") << std::optional(60.0) << none << "70.0"
                                    << ""
                                    << "";
        QTest::newRow("unaided 70") << std::optional(70.0) << none << "50.0"
                                    << ""
                                    << "";
        QTest::newRow("unaided 99") << std::optional(99.0) << none << "5"
                                    << ""
                                    << "";
        QTest::newRow("aided 25, benefit 0") << std::optional(25.0) << std::optional(25.0) << "95"
                                             << "66.9"
                                             << "8.6";
        QTest::newRow("aided 33, benefit -10") << std::optional(23.0) << std::optional(33.0) << "95"
                                               << "50.0"
                                               << "5";
        QTest::newRow("complete example")
            << std::optional(91.0) << std::optional(38.0 / 3.0) << "14.2"
            << "90.0"
            << "95";
        QTest::newRow("34.75 and 34.8") << std::optional(34.75) << std::optional(34.8) << "95"
                                        << "46.6"
                                        << "8.5";
    }

    void figures() {
        QFETCH(std::optional<double>, unaided);
        QFETCH(std::optional<double>, aided);
        QFETCH(QString, unaided_figure);
        QFETCH(QString, aided_figure);
        QFETCH(QString, benefit_figure);
        GlobalScores s{unaided, aided, std::nullopt};
        if (unaided && aided) s.benefit = *unaided - *aided;
        const InterpretationFigures f =
            interpretation_figures(s, aided ? TestType::both : TestType::unaided);
        auto text = [](const std::optional<Figure>& fig) {
            return fig ? QString::fromStdString(figure_text(*fig)) : QString();
        };
        QCOMPARE(text(f.unaided_better_than), unaided_figure);
        QCOMPARE(text(f.aided_better_than), aided_figure);
        QCOMPARE(text(f.benefit), benefit_figure);
    }

    void figures_for_unaided_only_leave_out_aided_and_benefit() {
        // The aided score and the benefit are filled in here, so it is the test type alone that
        // keeps their figures out.
        const GlobalScores s{50.0, 40.0, 10.0};
        const InterpretationFigures f = interpretation_figures(s, TestType::unaided);
        QVERIFY(f.unaided_better_than.has_value());
        QVERIFY(!f.aided_better_than.has_value());
        QVERIFY(!f.benefit.has_value());
    }

    void shortest_real_text_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("50") << 50.0 << "50.0";
        QTest::newRow("60 5/18") << 60.0 + 5.0 / 18.0 << "60.27777777777778";
        QTest::newRow("-3.5") << -3.5 << "-3.5";
        QTest::newRow("zero") << 0.0 << "0.0";
        QTest::newRow("negative zero") << -0.0 << "-0.0";
        QTest::newRow("12.666...") << 38.0 / 3.0 << "12.666666666666666";
        QTest::newRow("0.0001 stays fixed") << 0.0001 << "0.0001";
        QTest::newRow("0.00001 takes an exponent") << 0.00001 << "1e-05";
        QTest::newRow("1e15 stays fixed") << 1e15 << "1000000000000000.0";
        QTest::newRow("1e16 takes an exponent") << 1e16 << "1e+16";
        QTest::newRow("1.5e300") << 1.5e300 << "1.5e+300";
        QTest::newRow("100000") << 100000.0 << "100000.0";
    }

    void shortest_real_text() {
        QFETCH(double, value);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(orvel::shortest_real_text(value)), text);
        QCOMPARE(std::strtod(text.toLatin1().constData(), nullptr), value);
    }

    // The text made in one buffer is the text made piece by piece, for every kind
    // of double; what it reads back is the value itself.
    void shortest_real_text_as_made_the_plain_way() {
        for (const double value : doubles_of_every_kind()) {
            const std::string text = orvel::shortest_real_text(value);
            if (text != shortest_text_the_plain_way(value)) {
                QFAIL(qPrintable(
                    QString("%1: %2 but %3")
                        .arg(value, 0, 'g', 17)
                        .arg(QString::fromStdString(text))
                        .arg(QString::fromStdString(shortest_text_the_plain_way(value)))));
            }
            // Infinities and NaN are left out, because NaN is unequal even to itself. The plain !=
            // is strict about the digits, but takes -0.0 and 0.0 as equal; the sign is caught by
            // the text comparison above.
            if (std::isfinite(value) && std::strtod(text.c_str(), nullptr) != value) {
                QFAIL(qPrintable(QString::fromStdString(text) + " does not read back"));
            }
        }
    }

    // The one-decimal text is the C library's "%.1f", which rounds the exact value
    // of the double, an exact tie to the even digit; and the figure's value is
    // that text read back. For every kind of double, for the ties that doubles
    // hold exactly (x.25, x.75 and the like), the nearest doubles to the ties that
    // they do not (x.05, x.15, ...) and one step to either side of each, and the
    // magnitudes where the text leaves its quick digits for the library's.
    void one_decimal_text_is_the_c_librarys() {
        std::vector<double> values = doubles_of_every_kind();
        std::vector<double> near_ties;
        for (int whole = -1000; whole <= 1000; ++whole) {
            // Steps of ten from 5 to 95 give the fractions .05, .15 up to .95. Of these only .25
            // and .75 can be held exactly; the others fall to one side of the tie, which then
            // decides the rounding.
            for (int hundredths = 5; hundredths < 100; hundredths += 10) {
                near_ties.push_back(whole + hundredths / 100.0);
            }
            for (const double quarter : {0.25, 0.75, 0.125, 0.375, 0.625, 0.875}) {
                near_ties.push_back(whole + quarter);
            }
        }
        // Doubles just above 0x1p50 are 0.25 apart, so exact ties still occur there; from 0x1p52
        // on they are all whole numbers.
        for (const double edge : {0x1p49, 0x1p50, 0x1p52, 0x1p53, 0x1p63, 0x1p64, 1e15, 1e16,
                                  0x1p-60, 0x1p-63, 0x1p-64, 0x1p-65, 0.05, 0.25}) {
            near_ties.push_back(edge);
            near_ties.push_back(edge + 0.05);
        }
        for (const double value : near_ties) {
            for (const double v :
                 {value, std::nextafter(value, -HUGE_VAL), std::nextafter(value, HUGE_VAL)}) {
                values.push_back(v);
                values.push_back(-v);
            }
        }
        for (const double value : values) {
            if (!std::isfinite(value) || std::abs(value) >= 1e60) continue;  // no room beyond
            // Below 1e60 the text has at most a sign, 60 digits, the point, one decimal and the
            // NUL, 64 characters in all, so expected cannot overflow.
            char expected[128];
            std::snprintf(expected, sizeof expected, "%.1f", value);
            const std::string text = one_decimal_text(value);
            if (text != expected) {
                QFAIL(qPrintable(QString("%1 gives %2, not %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(QString::fromStdString(text))
                                     .arg(expected)));
            }
            const double read_back = std::strtod(expected, nullptr);
            const double got = to_one_decimal(value);
            // Bits are compared because == would accept 0.0 for -0.0: -0.04999 must give -0.0 as a
            // value, just as its text does.
            if (std::memcmp(&got, &read_back, sizeof got) != 0) {
                QFAIL(qPrintable(QString("%1 gives the value %2, not %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(got, 0, 'g', 17)
                                     .arg(read_back, 0, 'g', 17)));
            }
        }
    }

    // A figure's value is its one-decimal text read back as the C library reads it
    // in the "C" locale, for every kind of double the text can be made for.
    void one_decimal_value_is_its_text_read_back() {
        for (const double value : doubles_of_every_kind()) {
            if (!std::isfinite(value) || std::abs(value) >= 1e60) continue;  // no room beyond
            const double expected = std::strtod(one_decimal_text(value).c_str(), nullptr);
            const double got = to_one_decimal(value);
            if (std::memcmp(&got, &expected, sizeof got) != 0) {
                QFAIL(qPrintable(QString("%1 gives %2, not %3")
                                     .arg(value, 0, 'g', 17)
                                     .arg(got, 0, 'g', 17)
                                     .arg(expected, 0, 'g', 17)));
            }
        }
    }

    void scores_as_read_keep_their_kind() {
        // The kind is kept with the number: the same 50 prints without a decimal as an integer and
        // with one as a real. as_double gives a plain double for either kind.
        QCOMPARE(score_text(ScoreValue::integer(50)), std::string("50"));
        QCOMPARE(score_text(ScoreValue::real(50.0)), std::string("50.0"));
        QCOMPARE(ScoreValue::integer(-7).as_double(), -7.0);
    }
};

// A C++ program starts in the "C" locale and nothing in this file changes it, so snprintf and
// strtod use the point as the decimal sign, which the expected texts rely on.
QTEST_APPLESS_MAIN(ScoringTest)
#include "test_scoring.moc"
