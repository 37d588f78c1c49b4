// The texts of the Results page's six lines.
#include <QtTest>

#include <optional>

#include "core/questionnaire/scoring.h"
#include "core/results/results_text.h"
#include "support/expected_results_texts.h"

using namespace orvel;
using namespace orvel::testing;

// Checks the exact wording of the results lines, from single text builders up to a whole
// computation. The builders' output is turned into QString before it is compared, so that a
// mismatch shows readable text. Table-driven checks come in pairs: a _data slot fills a table, and
// Qt Test runs the slot of the same name once for each row. The last two tests go through
// results_texts, where scores, figures and test type meet. The two types are declared here so that
// addColumn and QFETCH can carry them as columns.
Q_DECLARE_METATYPE(std::optional<double>)
Q_DECLARE_METATYPE(std::optional<orvel::Figure>)

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }
// Builds from a pointer and a length because a string_view need not end in a NUL. With both
// overloads in place a plain char pointer would be ambiguous, since it converts equally well to
// either parameter.
QString q(std::string_view text) { return QString::fromUtf8(text.data(), text.size()); }

// Table rows need a value whose type is exactly the column's. A bare std::nullopt has a type of
// its own, so the absent score is spelled as this typed, empty optional; present scores are
// wrapped in std::optional(...) for the same reason.
const std::optional<double> none;

}  // namespace

class ResultsTextTest : public QObject {
    Q_OBJECT

private slots:
    void initial_texts() {
        // En dashes, not hyphens.
        QCOMPARE(q(INITIAL_UNAIDED_VALUE_TEXT), QString("Unaided Global: \u2013"));
        QCOMPARE(q(INITIAL_AIDED_VALUE_TEXT), QString("Aided Global: \u2013"));
        QCOMPARE(q(INITIAL_BENEFIT_VALUE_TEXT),
                 QString("Global Benefit (Unaided \u2013 Aided): \u2013"));
        QCOMPARE(q(INITIAL_UNAIDED_INTERPRETATION_TEXT),
                 QString("Unaided interpretation will appear here."));
        QCOMPARE(q(INITIAL_AIDED_INTERPRETATION_TEXT),
                 QString("Aided interpretation will appear here."));
        QCOMPARE(q(INITIAL_BENEFIT_INTERPRETATION_TEXT),
                 QString("Global benefit interpretation will appear here."));
    }

    void citation_note_has_two_lines() {
        // A failed QCOMPARE leaves the slot at once, so the size check has to come before lines[0]
        // and lines[1] are read. A trailing line break would count as a third, empty part.
        const QStringList lines = q(citation_note_text()).split('\n');
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[0], NOTE);
        QCOMPARE(lines[1], CITATION);
    }

    void answered_items_data() {
        QTest::addColumn<int>("unaided");
        QTest::addColumn<int>("aided");  // -1: unaided only
        QTest::addColumn<QString>("text");
        QTest::newRow("both") << 18 << 12 << "Answered items: unaided 18 of 18, aided 12 of 18";
        QTest::newRow("unaided only") << 7 << -1 << "Answered items: unaided 7 of 18";
        // A count of zero is still a count: the aided part is printed as 0 of 18. Only the -1 row,
        // which becomes an empty optional, drops that part.
        QTest::newRow("none") << 0 << 0 << "Answered items: unaided 0 of 18, aided 0 of 18";
    }

    void answered_items() {
        QFETCH(int, unaided);
        QFETCH(int, aided);
        QFETCH(QString, text);
        std::optional<std::size_t> aided_count;
        if (aided >= 0) aided_count = static_cast<std::size_t>(aided);
        QCOMPARE(q(answered_items_text(static_cast<std::size_t>(unaided), aided_count, 18)), text);
    }

    void value_lines_data() {
        QTest::addColumn<std::optional<double>>("value");
        QTest::addColumn<QString>("unaided");
        QTest::addColumn<QString>("aided");
        QTest::addColumn<QString>("benefit");
        QTest::newRow("whole") << std::optional(91.0) << "Unaided Global: 91.0%"
                               << "Aided Global: 91.0%"
                               << "Global Benefit (Unaided \u2013 Aided): 91.0%";
        QTest::newRow("thirds round up") << std::optional(38.0 / 3.0) << "Unaided Global: 12.7%"
                                         << "Aided Global: 12.7%"
                                         << "Global Benefit (Unaided \u2013 Aided): 12.7%";
        // 45.25 and 34.75 are held exactly: the tie goes to the even digit.
        QTest::newRow("tie to even down") << std::optional(45.25) << "Unaided Global: 45.2%"
                                          << "Aided Global: 45.2%"
                                          << "Global Benefit (Unaided \u2013 Aided): 45.2%";
        QTest::newRow("tie to even up") << std::optional(34.75) << "Unaided Global: 34.8%"
                                        << "Aided Global: 34.8%"
                                        << "Global Benefit (Unaided \u2013 Aided): 34.8%";
        // 0.15 is held as slightly less than 0.15: the exact value decides.
        QTest::newRow("exact value decides") << std::optional(0.15) << "Unaided Global: 0.1%"
                                             << "Aided Global: 0.1%"
                                             << "Global Benefit (Unaided \u2013 Aided): 0.1%";
        QTest::newRow("negative") << std::optional(-10.0) << "Unaided Global: -10.0%"
                                  << "Aided Global: -10.0%"
                                  << "Global Benefit (Unaided \u2013 Aided): -10.0%";
        // 34.8 is held as slightly less than 34.8, so the difference is about
        // -0.04999999999999716. It rounds to zero tenths but keeps its sign, which the expected
        // -0.0 pins down.
        QTest::newRow("tiny negative") << std::optional(34.75 - 34.8) << "Unaided Global: -0.0%"
                                       << "Aided Global: -0.0%"
                                       << "Global Benefit (Unaided \u2013 Aided): -0.0%";
        // An absent score gives the dash in all three lines, but the note about incomplete
        // responses belongs only to the unaided and aided ones.
        QTest::newRow("absent") << none << "Unaided Global: \u2013 (incomplete responses)"
                                << "Aided Global: \u2013 (incomplete responses)"
                                << "Global Benefit (Unaided \u2013 Aided): \u2013";
    }

    void value_lines() {
        QFETCH(std::optional<double>, value);
        QFETCH(QString, unaided);
        QFETCH(QString, aided);
        QFETCH(QString, benefit);
        QCOMPARE(q(unaided_value_text(value)), unaided);
        QCOMPARE(q(aided_value_text(value)), aided);
        QCOMPARE(q(benefit_value_text(value)), benefit);
    }

    void sentences_data() {
        QTest::addColumn<std::optional<Figure>>("figure");
        QTest::addColumn<QString>("printed");
        // The flag in Figure decides the print, not the number: a whole 95.0 is written 95, while
        // 50.0 without the flag keeps its zero as 50.0.
        QTest::newRow("whole") << std::optional(Figure{95.0, true}) << "95";
        QTest::newRow("whole five") << std::optional(Figure{5.0, true}) << "5";
        QTest::newRow("real with zero digit") << std::optional(Figure{50.0, false}) << "50.0";
        QTest::newRow("real") << std::optional(Figure{14.2, false}) << "14.2";
        QTest::newRow("absent") << std::optional<Figure>() << "";
    }

    void sentences() {
        QFETCH(std::optional<Figure>, figure);
        QFETCH(QString, printed);
        const bool present = figure.has_value();
        QCOMPARE(q(unaided_interpretation_text(figure)),
                 present ? better_than("Unaided", printed) : NO_UNAIDED);
        QCOMPARE(q(aided_interpretation_text(figure)),
                 present ? better_than("Aided", printed) : NO_AIDED);
        QCOMPARE(q(benefit_interpretation_text(figure)),
                 present ? improvement(printed) : NO_BENEFIT);
    }

    // The six lines of one computation. An empty expected aided column means the
    // aided and benefit lines are not written at all.
    void page_lines_data() {
        QTest::addColumn<std::optional<double>>("unaided");
        QTest::addColumn<std::optional<double>>("aided");
        QTest::addColumn<QString>("test_type");
        // Entries 0 to 2 hold the unaided, aided and benefit values, entries 3 to 5 the
        // interpretations in the same order. page_lines() reads them by these fixed indices, so a
        // row must supply six strings, even if some are empty.
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("complete example")
            << std::optional(91.0) << std::optional(38.0 / 3.0) << "both"
            << QStringList{"Unaided Global: 91.0%",
                           "Aided Global: 12.7%",
                           "Global Benefit (Unaided \u2013 Aided): 78.3%",
                           better_than("Unaided", "14.2"),
                           better_than("Aided", "90.0"),
                           improvement("95")};
        // The benefit of about -0.05 prints as -0.0, yet its figure is 8.5, not the 8.6 that a
        // benefit of exactly 0 gives. The percentile is therefore taken from the unrounded score.
        QTest::newRow("benefit just below zero")
            << std::optional(34.75) << std::optional(34.8) << "both"
            << QStringList{"Unaided Global: 34.8%",
                           "Aided Global: 34.8%",
                           "Global Benefit (Unaided \u2013 Aided): -0.0%",
                           better_than("Unaided", "95"),
                           better_than("Aided", "46.6"),
                           improvement("8.5")};
        QTest::newRow("negative benefit")
            << std::optional(30.0) << std::optional(40.0) << "both"
            << QStringList{"Unaided Global: 30.0%",
                           "Aided Global: 40.0%",
                           "Global Benefit (Unaided \u2013 Aided): -10.0%",
                           better_than("Unaided", "95"),
                           better_than("Aided", "36.9"),
                           improvement("5")};
        QTest::newRow("no aided answers")
            << std::optional(70.0) << none << "both"
            << QStringList{"Unaided Global: 70.0%",
                           "Aided Global: \u2013 (incomplete responses)",
                           "Global Benefit (Unaided \u2013 Aided): \u2013",
                           better_than("Unaided", "50.0"),
                           NO_AIDED,
                           NO_BENEFIT};
        QTest::newRow("aided answers only")
            << none << std::optional(33.0) << "both"
            << QStringList{"Unaided Global: \u2013 (incomplete responses)",
                           "Aided Global: 33.0%",
                           "Global Benefit (Unaided \u2013 Aided): \u2013",
                           NO_UNAIDED,
                           better_than("Aided", "50.0"),
                           NO_BENEFIT};
        QTest::newRow("nothing answered")
            << none << none << "both"
            << QStringList{"Unaided Global: \u2013 (incomplete responses)",
                           "Aided Global: \u2013 (incomplete responses)",
                           "Global Benefit (Unaided \u2013 Aided): \u2013",
                           NO_UNAIDED,
                           NO_AIDED,
                           NO_BENEFIT};
        QTest::newRow("unaided only")
            << std::optional(42.0) << none << "unaided"
            << QStringList{"Unaided Global: 42.0%", "", "", better_than("Unaided", "91.2"), "", ""};
        QTest::newRow("no test type")
            << std::optional(30.0) << none << ""
            << QStringList{"Unaided Global: 30.0%", "", "", better_than("Unaided", "95"), "", ""};
        QTest::newRow("unaided only, nothing answered")
            << none << none << "unaided"
            << QStringList{
                   "Unaided Global: \u2013 (incomplete responses)", "", "", NO_UNAIDED, "", ""};
    }

    void page_lines() {
        QFETCH(std::optional<double>, unaided);
        QFETCH(std::optional<double>, aided);
        QFETCH(QString, test_type);
        QFETCH(QStringList, lines);
        // The benefit starts out empty and is filled in only when both means exist, so rows with
        // one mean missing reach results_texts without a benefit. It is the unrounded difference:
        // 91 - 12.666... = 78.333..., printed as 78.3.
        GlobalScores scores{unaided, aided, std::nullopt};
        if (unaided && aided) scores.benefit = *unaided - *aided;
        const TestType type = test_type_for_code(test_type.toStdString());
        const ResultsTexts texts =
            results_texts(scores, interpretation_figures(scores, type), type);
        QCOMPARE(q(texts.unaided_value), lines[0]);
        QCOMPARE(q(texts.unaided_interpretation), lines[3]);
        // An empty second entry in the row stands for a missing aided block. The check comes first
        // because the optional is dereferenced below; the return then ends the rows for which
        // there is nothing more to compare.
        QCOMPARE(texts.aided.has_value(), !lines[1].isEmpty());
        if (!texts.aided) return;
        QCOMPARE(q(texts.aided->aided_value), lines[1]);
        QCOMPARE(q(texts.aided->benefit_value), lines[2]);
        QCOMPARE(q(texts.aided->aided_interpretation), lines[4]);
        QCOMPARE(q(texts.aided->benefit_interpretation), lines[5]);
    }

    // Figures left over from another computation never reach a sentence whose
    // score is absent.
    void no_sentence_without_its_score() {
        // Every figure is present while GlobalScores{} below holds no score at all, so a builder
        // that looked at the figures alone would print 95, 50.0 and 26.0. The type has to be both
        // to get the aided block, in which two of the sentences live.
        const InterpretationFigures stale{Figure{95.0, true}, Figure{50.0, false},
                                          Figure{26.0, false}};
        const ResultsTexts texts = results_texts(GlobalScores{}, stale, TestType::both);
        QCOMPARE(q(texts.unaided_interpretation), NO_UNAIDED);
        QVERIFY(texts.aided.has_value());
        QCOMPARE(q(texts.aided->aided_interpretation), NO_AIDED);
        QCOMPARE(q(texts.aided->benefit_interpretation), NO_BENEFIT);
    }
};

// The generated main runs the slots without creating a QCoreApplication, since only strings and
// numbers are tested. The moc output is included below because the Q_OBJECT class is defined in
// this source file, not in a header.
QTEST_APPLESS_MAIN(ResultsTextTest)
#include "test_results_text.moc"
