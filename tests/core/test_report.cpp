// The PDF report's lines, their places on the pages, and the text's WinAnsi form.
#include <QCryptographicHash>
#include <QFile>
#include <QTemporaryFile>
#include <QtTest>

#include <algorithm>

#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/scoring.h"
#include "core/report/pdf_writer.h"
#include "core/report/report.h"
#include "core/report/report_fonts.h"
#include "core/text/helvetica_metrics.h"
#include "support/expected_results_texts.h"
#include "support/report_fixtures.h"

#ifdef ORVEL_WITH_PDF
#include <hpdf.h>
#include <hpdf_doc.h>
#include <hpdf_fontdef.h>

#include "core/report/truetype_glyphs.h"
#endif

using namespace orvel;
using orvel::testing::CITATION;
using orvel::testing::NOTE;
using orvel::testing::report_fixture_pages;

// Follows a session record through the report: report_lines turns it into texts with a size and a
// gap, lay_out_pages places them, and lay_out_report adds the Results page, the chart and the
// footers. Heights are PDF points counted from the bottom of the page, so y falls as lines go
// down. Widths are measured in thousandths of the font size and compared with the margins. With
// libharu built in, further tests check the written PDF, its fonts and that the measured widths
// are the drawn ones.
Q_DECLARE_METATYPE(orvel::StoredScore)
Q_DECLARE_METATYPE(orvel::SessionRecord)

namespace {

std::string utf8(const QString& text) { return text.toStdString(); }

// A QStringList lets QCOMPARE name the first entry that differs.
QStringList qlist(const std::vector<std::string>& lines) {
    QStringList out;
    for (const std::string& line : lines) out << QString::fromStdString(line);
    return out;
}

QString repeat(const char* text, int n) { return QString::fromUtf8(text).repeated(n); }

// Goes through UCS-4 so that a character outside the BMP counts once; QString::size would count
// its two surrogates.
int characters(const std::string& text) { return QString::fromStdString(text).toUcs4().size(); }

// Where the line's text ends on the page, drawn at REPORT_LEFT.
double right_end(const std::string& text, int size) {
    // This holds only for lines that start at the left margin. Footers have their own x and are
    // measured from it instead.
    return REPORT_LEFT + report_text_width(text, size);
}

// Where each line of `lines` is drawn: "page:y".
QStringList places(const std::vector<ReportLine>& lines) {
    // The page number is the index plus one, so "2:752" means the second page. Both parts are
    // needed, as 752 starts a page wherever it falls.
    QStringList out;
    const std::vector<ReportPage> pages = lay_out_pages(lines);
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const PlacedLine& line : pages[p]) out << QString("%1:%2").arg(p + 1).arg(line.y);
    }
    return out;
}

// Finds the first line that begins with `start`; rfind with position 0 tries no later place. The
// result points into `pages`, which must outlive it. page_number is left as it was when nothing
// matches.
const PlacedLine* find_line(const std::vector<ReportPage>& pages, const std::string& start,
                            int* page_number = nullptr) {
    for (std::size_t p = 0; p < pages.size(); ++p) {
        for (const PlacedLine& line : pages[p]) {
            if (line.text.rfind(start, 0) == 0) {
                if (page_number != nullptr) *page_number = static_cast<int>(p) + 1;
                return &line;
            }
        }
    }
    return nullptr;
}

// The base record for most tests. Its scores are set by hand rather than computed from the
// answers, and the missing benefit shows how an absent score prints. There are 18 answers because
// the shipped forms have 18 items.
SessionRecord filled_record() {
    SessionRecord r;
    r.app_name = "ORVEL Questionnaire";
    r.publisher = "Vantelle";
    r.patient = {"Ana", "de la Cruz", "12/20/2026", "3/4/1950", "76", "female", "Dr. Osei"};
    r.config = {"B", "paged", "both"};
    r.responses_unaided = Answers(18, "C");
    r.responses_aided = Answers(18, "F");
    r.scores = {ScoreValue::real(60.0 + 5.0 / 18.0), ScoreValue::real(50.0), std::nullopt};
    return r;
}

// The lines of a page as "y size text", the way the fixtures hold them.
QStringList page_lines(const ReportPage& page) {
    // x is left out because the fixtures don't hold it; the test that uses them checks it
    // separately.
    QStringList out;
    for (const PlacedLine& line : page) {
        out << QString("%1 %2 %3")
                   .arg(line.y)
                   .arg(line.size)
                   .arg(QString::fromStdString(line.text));
    }
    return out;
}

// Drops the spacing lines, so the results rows can list the visible texts without depending on how
// the page is spaced.
QStringList non_empty_texts(const std::vector<ReportLine>& lines) {
    QStringList out;
    for (const ReportLine& line : lines) {
        if (!line.text.empty()) out << QString::fromStdString(line.text);
    }
    return out;
}

QStringList footer_texts(const ReportPage& footer) {
    QStringList out;
    for (const PlacedLine& line : footer) out << QString::fromStdString(line.text);
    return out;
}

// Changes just the test type and the scores. The answers remain those of filled_record, which is
// why rows about missing answers replace the arrays afterwards.
SessionRecord scored_record(const std::string& test_type, StoredScore unaided, StoredScore aided,
                            StoredScore benefit) {
    SessionRecord r = filled_record();
    r.config.test_type = test_type;
    r.scores = {std::move(unaided), std::move(aided), std::move(benefit)};
    return r;
}

const QString DASH = "\u2013";

// How many of a Chinese name's characters the footer has room for: drawn in the
// CJK font, or as "?" in Helvetica by a build without libharu.
#ifdef ORVEL_WITH_PDF
constexpr int FOOTER_CJK_FITS = 24;
#else
// At 8 points a "?" is 556 thousandths wide, or 4.448 points, so 43 take 191.3 points. A CJK
// character takes 8 points and 24 take 192. Both fill nearly the same room before the date.
constexpr int FOOTER_CJK_FITS = 43;
#endif

}  // namespace

class ReportTest : public QObject {
    Q_OBJECT

private slots:
    void fixed_lines_in_order() {
        const std::vector<ReportLine> lines = report_lines(filled_record(), FORM_B_QUESTIONS);
        const std::vector<ReportLine> expected = {
            {"ORVEL Questionnaire Report", 14, 20},
            {"Publisher: Vantelle", 9, 14},
            {"", 10, 12},
            {"Patient Information", 12, 18},
            {"Name: Ana de la Cruz", 10, 12},
            {"Test Date: 12/20/2026", 10, 12},
            {"Date of Birth: 3/4/1950   Age: 76", 10, 12},
            {"Gender: female", 10, 12},
            {"Clinician: Dr. Osei", 10, 12},
            {"", 10, 12},
            {"Test Configuration", 12, 18},
            {"Form: B", 10, 12},
            {"Layout: paged", 10, 12},
            {"Test type: both", 10, 12},
            {"", 10, 12},
            {"Global Scores-Frequency of Problems", 12, 18},
            {"Unaided Global: 60.27777777777778", 10, 12},
            {"Aided Global: 50.0", 10, 12},
            {"Benefit (Unaided \u2013 Aided): None", 10, 12},
            {"", 10, 12},
            {"Item Responses", 12, 18},
        };
        // Must come before the loop: QVERIFY leaves the test on failure, so lines[i] is not read
        // past the end.
        QVERIFY(lines.size() > expected.size());
        for (std::size_t i = 0; i < expected.size(); ++i) {
            QCOMPARE(QString::fromStdString(lines[i].text),
                     QString::fromStdString(expected[i].text));
            QCOMPARE(lines[i].size, expected[i].size);
            QCOMPARE(lines[i].gap, expected[i].gap);
        }
        // Then each item: its text lines (size 10, gap 12) and its answer line (gap 16).
        std::size_t next = expected.size();
        // `next` walks on from the end of the fixed lines, since an item can take one line or
        // more. item_text_lines serves as the reference here; its breaking is tested on its own
        // below.
        for (std::size_t i = 0; i < FORM_B_QUESTIONS.size(); ++i) {
            for (const std::string& text :
                 orvel::item_text_lines(static_cast<int>(i) + 1, FORM_B_QUESTIONS[i])) {
                QCOMPARE(lines[next].text, text);
                QCOMPARE(lines[next].size, 10);
                QCOMPARE(lines[next].gap, 12);
                ++next;
            }
            // The wider gap of 16 sets one item apart from the next, while the lines within an
            // item stay 12 apart.
            QCOMPARE(lines[next].text, std::string("   Unaided: C    Aided: F"));
            QCOMPARE(lines[next].size, 10);
            QCOMPARE(lines[next].gap, 16);
            ++next;
        }
        // Reaching the end exactly shows that nothing follows the last item's answers.
        QCOMPARE(next, lines.size());
    }

    void empty_record_prints_empty_values() {
        // An empty value still prints its label, so the fixed lines keep their positions and can
        // be picked by index. "Name:" ends in two blanks: one after the colon and one between the
        // two empty names.
        SessionRecord r;  // as from a file that lacks the test date and the arrays
        const std::vector<ReportLine> lines = report_lines(r, {"Only item."});
        QCOMPARE(lines[4].text, std::string("Name:  "));
        QCOMPARE(lines[5].text, std::string("Test Date: "));
        QCOMPARE(lines[6].text, std::string("Date of Birth:    Age: "));
        QCOMPARE(lines[16].text, std::string("Unaided Global: None"));
        QCOMPARE(lines.back().text, std::string("   Unaided: -    Aided: -"));
    }

    void answers_data() {
        // The lists hold one answer per item, and `expected` holds "unaided/aided" pairs for the
        // three items of the test. The word "absent" stands for a record without the array, which
        // differs from an empty array but must print the same dashes.
        QTest::addColumn<QStringList>("unaided");  // "absent" for no array at all
        QTest::addColumn<QStringList>("aided");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("answered and unanswered")
            << QStringList{"A", "", "G"} << QStringList{"", "B", "C"}
            << QStringList{"A/-", "-/B", "G/C"};
        QTest::newRow("short arrays from a file")
            << QStringList{"D"} << QStringList{} << QStringList{"D/-", "-/-", "-/-"};
        QTest::newRow("no arrays")
            << QStringList{"absent"} << QStringList{"absent"} << QStringList{"-/-", "-/-", "-/-"};
        // Only an empty text becomes "-". A single blank is printed as it is, which gives " /-".
        QTest::newRow("other text printed as held")
            << QStringList{"x", " ", "AB"} << QStringList{"a", "", ""}
            << QStringList{"x/a", " /-", "AB/-"};
    }

    void answers() {
        QFETCH(QStringList, unaided);
        QFETCH(QStringList, aided);
        QFETCH(QStringList, expected);
        // The return type is spelled out because the two returns have different types,
        // std::nullopt and Answers.
        auto array = [](const QStringList& list) -> std::optional<Answers> {
            if (list == QStringList{"absent"}) return std::nullopt;
            Answers a;
            for (const QString& s : list) a.push_back(utf8(s));
            return a;
        };
        SessionRecord r;
        r.responses_unaided = array(unaided);
        r.responses_aided = array(aided);
        const std::vector<ReportLine> lines = report_lines(r, {"One.", "Two.", "Three."});
        QStringList answer_lines;
        for (const ReportLine& line : lines) {
            // Answer lines are recognised by their gap of 16. That works because these answers are
            // short: a wrapped answer line would carry 16 on its last part only.
            if (line.gap == 16) answer_lines << QString::fromStdString(line.text);
        }
        QStringList wanted;
        for (const QString& pair : expected) {
            // The first section call takes the text before the first slash, the second takes
            // everything after it.
            wanted << "   Unaided: " + pair.section('/', 0, 0) +
                          "    Aided: " + pair.section('/', 1);
        }
        QCOMPARE(answer_lines, wanted);
    }

    void scores_data() {
        QTest::addColumn<StoredScore>("score");
        QTest::addColumn<QString>("text");
        // A real score keeps ".0" even when whole, while an integer from a file prints without it.
        // The stored kind therefore shows in the report, not just the value.
        QTest::newRow("exactly 50") << StoredScore(ScoreValue::real(50.0)) << "50.0";
        QTest::newRow("mean of 18 items")
            << StoredScore(ScoreValue::real(60.0 + 5.0 / 18.0)) << "60.27777777777778";
        QTest::newRow("negative benefit") << StoredScore(ScoreValue::real(-3.5)) << "-3.5";
        QTest::newRow("integer read from a file") << StoredScore(ScoreValue::integer(42)) << "42";
        QTest::newRow("absent") << StoredScore() << "None";
    }

    void scores() {
        QFETCH(StoredScore, score);
        QFETCH(QString, text);
        QCOMPARE(QString::fromStdString(report_score_text(score)), text);
    }

    void item_text_lines_data() {
        QTest::addColumn<int>("number");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        const QString x40 = repeat("x", 40);
        // The number counts: "1. " takes 3, the words 40 and 46 and their blank 1, which makes
        // exactly 90.
        QTest::newRow("90 characters stay whole")
            << 1 << x40 + " " + repeat("y", 46) << QStringList{"1. " + x40 + " " + repeat("y", 46)};
        // 3 + 40 + 1 + 20 + 1 + 26 = 91, one too many. The last blank within reach is the one
        // before the z's; it is dropped and three blanks start the next line.
        QTest::newRow("91 characters break at the last blank")
            << 1 << x40 + " " + repeat("y", 20) + " " + repeat("z", 26)
            << QStringList{"1. " + x40 + " " + repeat("y", 20), "   " + repeat("z", 26)};
        // 3 + 86 characters put the blank in the 90th place, still within the search, so the line
        // keeps 89 characters.
        QTest::newRow("a blank as the 90th character")
            << 1 << repeat("x", 86) + " zz" << QStringList{"1. " + repeat("x", 86), "   zz"};
        // The blank after the y's would be the 91st character. The search ends at 90 and falls
        // back to the blank after the x's, although the y's themselves would have fitted.
        QTest::newRow("a blank as the 91st character is out of reach")
            << 1 << x40 + " " + repeat("y", 46) + " zz"
            << QStringList{"1. " + x40, "   " + repeat("y", 46) + " zz"};
        // The blank in "1. " must not be used as a break, or the first line would hold the number
        // alone. The word is cut instead: 3 + 87 = 90, and 13 letters are left.
        QTest::newRow("no blank after the number")
            << 1 << repeat("x", 100)
            << QStringList{"1. " + repeat("x", 87), "   " + repeat("x", 13)};
        // The three blanks at the start of a continuation must not be taken as a break either: the
        // rest would never get shorter. The b's are therefore cut at 87.
        QTest::newRow("no blank after a continuation's three blanks")
            << 1 << repeat("a", 10) + " " + repeat("b", 100)
            << QStringList{"1. " + repeat("a", 10), "   " + repeat("b", 87),
                           "   " + repeat("b", 13)};
        QTest::newRow("two-digit number, 90 characters")
            << 12 << repeat("x", 86) << QStringList{"12. " + repeat("x", 86)};
        // The longer number costs one character: 4 + 1 + 1 + 85 = 91, so the text breaks after
        // "x".
        QTest::newRow("two-digit number, 91 characters")
            << 12 << "x " + repeat("y", 85) << QStringList{"12. x", "   " + repeat("y", 85)};
        // These 90 characters take 219 bytes. A limit counted in bytes would break the line early,
        // perhaps in the middle of a character.
        QTest::newRow("counted in characters, not bytes")
            << 1 << repeat("\u00e9", 43) + " " + repeat("\u2019", 43)
            << QStringList{"1. " + repeat("\u00e9", 43) + " " + repeat("\u2019", 43)};
        QTest::newRow("91 characters of two- and three-byte letters")
            << 1 << repeat("\u2019", 88)
            << QStringList{"1. " + repeat("\u2019", 87), "   " + repeat("\u2019", 1)};
        QTest::newRow("short") << 7 << "Short." << QStringList{"7. Short."};
    }

    void item_text_lines() {
        QFETCH(int, number);
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(qlist(orvel::item_text_lines(number, utf8(text))), lines);
    }

    void shipped_items_take_one_or_two_lines() {
        for (const ItemTexts* form : {&FORM_A_QUESTIONS, &FORM_B_QUESTIONS}) {
            for (std::size_t i = 0; i < form->size(); ++i) {
                const auto lines = orvel::item_text_lines(static_cast<int>(i) + 1, (*form)[i]);
                QVERIFY(lines.size() == 1 || lines.size() == 2);
                for (const std::string& line : lines) QVERIFY(characters(line) <= 90);
            }
        }
    }

    void fixed_line_heights() {
        const auto pages = lay_out_pages(report_lines(filled_record(), FORM_A_QUESTIONS));
        // Each height is the one before minus the gaps between. From 752 the title's 20, the
        // publisher's 14 and the empty line's 12 lead to 706. The heading's 18 then gives 688 for
        // the name, and five lines and an empty one of 12 give 616.
        const std::vector<std::pair<std::string, int>> expected = {
            {"ORVEL Questionnaire Report", 752},
            {"Publisher:", 732},
            {"Patient Information", 706},
            {"Name:", 688},
            {"Test Configuration", 616},
            {"Global Scores-Frequency of Problems", 550},
            {"Item Responses", 484},
            {"1. ", 466}};
        for (const auto& [start, y] : expected) {
            int page = 0;
            const PlacedLine* line = find_line(pages, start, &page);
            QVERIFY2(line != nullptr, start.c_str());
            QCOMPARE(page, 1);
            QCOMPARE(line->y, y);
        }
    }

    void either_form_fills_two_pages_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("A") << "A";
        QTest::newRow("B") << "B";
    }

    void either_form_fills_two_pages() {
        QFETCH(QString, form);
        const auto pages =
            lay_out_pages(report_lines(filled_record(), form_for_code(utf8(form)).questions));
        QCOMPARE(pages.size(), std::size_t{2});
        // The break falls between items 12 and 13. Together with the last line of page one,
        // checked below, this shows that no item is split from its answers.
        QVERIFY(pages[1].front().text.rfind("13. ", 0) == 0);
        QCOMPARE(pages[1].front().y, 752);
        QVERIFY(pages[0].back().text.rfind("   Unaided:", 0) == 0);  // item 12's answers
        for (const ReportPage& page : pages) {
            for (const PlacedLine& line : page) {
                QVERIFY(line.y >= 60 && line.y <= 752);
                // The width is checked apart from the height, as lay_out_pages handles heights and
                // does not shorten texts.
                QVERIFY2(right_end(line.text, line.size) <= REPORT_RIGHT, line.text.c_str());
            }
        }
    }

    void page_breaks_data() {
        QTest::addColumn<QList<int>>("gaps");
        QTest::addColumn<QStringList>("places");
        // The first line's gap leads to 752 - 682 = 70. The next gap would leave 58, under the
        // lower limit of 60, so the third line opens a page.
        QTest::newRow("a line at 70 leaves 58: new page")
            << QList<int>{682, 12, 12} << QStringList{"1:752", "1:70", "2:752"};
        // 752 - 680 = 72, then exactly 60, which is still allowed. The next gap would lead to 48,
        // so the fourth line moves on.
        QTest::newRow("a line at 72 leaves 60: same page")
            << QList<int>{680, 12, 12, 12} << QStringList{"1:752", "1:72", "1:60", "2:752"};
        // The position is already below the limit after the second line, but a page must not be
        // opened until there is a line to put on it.
        QTest::newRow("a break after the last line adds no page")
            << QList<int>{682, 12} << QStringList{"1:752", "1:70"};
        // 752 - 700 = 52 forces a break, and what was missing is not carried over: page two starts
        // at 752 again, not lower.
        QTest::newRow("every page starts at 752")
            << QList<int>{700, 12, 700, 12} << QStringList{"1:752", "2:752", "2:740", "3:752"};
    }

    void page_breaks() {
        QFETCH(QList<int>, gaps);
        QFETCH(QStringList, places);
        std::vector<ReportLine> lines;
        for (int gap : gaps) lines.push_back({"line", 10, gap});
        // The :: is needed because the fetched list hides the helper of the same name.
        QCOMPARE(::places(lines), places);
    }

    void fitted_lines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("keep");
        QTest::addColumn<QStringList>("lines");
        // At 10 points a line has 532 points of room: 53,200 thousandths of the size.
        // "l" takes 222 of them, "x" 500, a blank 278, the three blanks 834.
        const QString full = repeat("l", 100) + repeat("x", 62);  // exactly 53,200
        QTest::newRow("exactly up to the margin stays one line") << full << 0 << QStringList{full};
        // The text is one unbroken word, so there is no blank to break at and the letter that no
        // longer fits goes on alone.
        QTest::newRow("one letter more breaks inside the word")
            << full + "l" << 0 << QStringList{full, "   l"};
        // The blank itself may lie past the margin, since it is dropped at the break. Without that
        // rule a text that just fits would be split one word too early.
        QTest::newRow("a blank just past the margin is the break")
            << full + " next" << 0 << QStringList{full, "   next"};
        // The blank is dropped here too, and nothing is left for a second line. Otherwise the
        // report would gain a line of blanks.
        QTest::newRow("a last blank just past the margin adds no line")
            << full + " " << 0 << QStringList{full};
        const QString word = repeat("x", 10);  // 5,000; with its blank 5,278
        // Ten words with nine blanks take 9 * 5,278 + 5,000 = 52,502. An eleventh would bring that
        // to 57,780, so two of the twelve words go on.
        QTest::newRow("breaks at the last blank that fits")
            << (word + " ").repeated(11) + word << 0
            << QStringList{(word + " ").repeated(9) + word, "   " + word + " " + word};
        // keep = 6 covers "Name: ", so its blank is no break and the label is not left alone. The
        // label takes 3,223, which leaves room for 99 letters of 500.
        QTest::newRow("the label stays with its value")
            << "Name: " + repeat("x", 200) << 6
            << QStringList{"Name: " + repeat("x", 99), "   " + repeat("x", 101)};
        // 106 letters take 53,000. After the three blanks 104 fit, 834 + 52,000 = 52,834, while
        // one more would pass 53,200. The remaining 90 make the third line.
        QTest::newRow("each continuation holds what fits after its three blanks")
            << repeat("x", 300) << 0
            << QStringList{repeat("x", 106), "   " + repeat("x", 104), "   " + repeat("x", 90)};
#ifdef ORVEL_WITH_PDF
        // 53 characters of 1,000 fit into 53,200, and after the three blanks the other 43 do too.
        QTest::newRow("measured as drawn, kept as typed")  // in the CJK font, 1,000 each
            << repeat("\u4e2d", 96) << 0
            << QStringList{repeat("\u4e2d", 53), "   " + repeat("\u4e2d", 43)};
#else
        // 95 question marks of 556 take 52,820 and one more would be too wide. The lines must
        // still hold the typed characters, not the marks used to measure them.
        QTest::newRow("measured as drawn, kept as typed")  // each drawn as "?", 556
            << repeat("\u4e2d", 96) << 0 << QStringList{repeat("\u4e2d", 95), "   \u4e2d"};
#endif
        // The break uses up the first of the two blanks; the second follows the usual three. None
        // of them may be a break, or that line would hold blanks only. 834 + 278 + 104 * 500 =
        // 53,112 fits.
        QTest::newRow("blanks at the start of a continuation are no break")
            << full + "  " + repeat("x", 120) << 0
            << QStringList{full, "    " + repeat("x", 104), "   " + repeat("x", 16)};
        QTest::newRow("empty") << "" << 0 << QStringList{""};
    }

    void fitted_lines() {
        QFETCH(QString, text);
        QFETCH(int, keep);
        QFETCH(QStringList, lines);
        const auto got = orvel::fitted_lines(utf8(text), 10, static_cast<std::size_t>(keep));
        QCOMPARE(qlist(got), lines);
        // Checks the result by its measured width as well, so an expected list worked out wrongly
        // cannot hide a line that runs past the margin.
        for (const std::string& line : got) QVERIFY(right_end(line, 10) <= REPORT_RIGHT);
        // A continuation holds some of the text after its three blanks.
        for (std::size_t i = 1; i < got.size(); ++i) QVERIFY(characters(got[i]) > 3);
    }

    // Values from an opened file can be of any length: every line stays inside the
    // page and short enough for the PDF library, and nothing of the value is lost.
    void long_values_continue_on_lines_of_their_own() {
        SessionRecord r = filled_record();
        // One word far longer than a line, so it has to be cut inside again and again. The
        // clinician's text below has blanks and tests the other way of breaking, and the answers
        // test a line that holds two values.
        r.patient.first_name = std::string(100000, '#');
        r.patient.last_name = "Ng";
        r.patient.clinician = (QString("Dr. Osei ").repeated(5000) + "end").toStdString();
        r.responses_unaided = Answers(18, std::string(3000, 'A'));
        const std::vector<ReportLine> lines = report_lines(r, FORM_A_QUESTIONS);
        int name_lines = 0;
        long letters = 0;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const ReportLine& line = lines[i];
            QVERIFY2(right_end(line.text, line.size) <= REPORT_RIGHT, line.text.c_str());
            // The width alone does not limit the bytes, so the length handed to the PDF library is
            // checked as well.
            QVERIFY(line.text.size() < 400);
            if (line.text.find('#') != std::string::npos) {
                ++name_lines;
                letters += std::count(line.text.begin(), line.text.end(), '#');
                // The first line keeps its label and the others start with three blanks directly
                // followed by the value. This also shows that the label is not repeated.
                QVERIFY2(line.text.rfind(name_lines == 1 ? "Name: #" : "   #", 0) == 0,
                         line.text.c_str());
                QCOMPARE(line.gap, 12);
            }
        }
        // Counts the letters over all lines: one lost or doubled at a break would change the sum.
        QCOMPARE(letters, 100000L);
        // About 94 letters of 556 fit on a line, so there are over a thousand lines. The low bound
        // merely shows that the name was really broken up.
        QVERIFY(name_lines > 100);
        const auto after_name = std::find_if(lines.begin(), lines.end(), [](const ReportLine& l) {
            return l.text.rfind("Test Date:", 0) == 0;
        });
        QVERIFY(after_name != lines.end());
        // The last line of the name stands right before the test date and must still end in the
        // last name, after the 100,000 letters before it.
        QVERIFY((after_name - 1)->text.ends_with("Ng"));
        QVERIFY(std::any_of(lines.begin(), lines.end(),
                            [](const ReportLine& l) { return l.text.ends_with("Dr. Osei end"); }));
        // An answer line's own gap follows the last of its lines.
        const auto item_2 = std::find_if(lines.begin(), lines.end(), [](const ReportLine& l) {
            return l.text.rfind("2. ", 0) == 0;
        });
        QVERIFY(item_2 != lines.end());
        // The line before item 2 ends item 1's answers. The gap of 16 must stand there alone: on
        // each of the wrapped lines it would spread one answer out like many items.
        QCOMPARE((item_2 - 1)->gap, 16);
        QVERIFY2((item_2 - 1)->text.ends_with("    Aided: F"), (item_2 - 1)->text.c_str());
        QVERIFY((item_2 - 2)->text.rfind("   A", 0) == 0);
        QCOMPARE((item_2 - 2)->gap, 12);
    }

    void every_line_of_an_ordinary_report_fits_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("A") << "A";
        QTest::newRow("B") << "B";
    }

    void every_line_of_an_ordinary_report_fits() {
        QFETCH(QString, form);
        for (const ReportLine& line :
             report_lines(filled_record(), form_for_code(utf8(form)).questions)) {
            // Item texts are broken by a count of characters, but the margin is a width. Ninety
            // wide letters could pass the first rule and fail this one, so the shipped texts are
            // measured.
            QVERIFY2(right_end(line.text, line.size) <= REPORT_RIGHT, line.text.c_str());
        }
    }

    // ---- The whole report: item pages, Results page, footers -----------------------

    // The item pages keep every line, size and place they had before the Results
    // page and the footers came.
    void item_pages_keep_their_lines_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("A") << "A";
        QTest::newRow("B") << "B";
    }

    void item_pages_keep_their_lines() {
        QFETCH(QString, form);
        const QList<QStringList> expected = report_fixture_pages(
            QFINDTESTDATA("../data/report/item_pages_form_" + form.toLower() + ".txt"));
        // Guards expected[p] below. A missing fixture or one with another number of pages stops
        // the test here.
        QCOMPARE(expected.size(), 2);
        const Report report = lay_out_report(filled_record(), form_for_code(utf8(form)).questions);
        QCOMPARE(report.pages.size(), std::size_t{3});
        // The loop covers the two item pages. The third page is the Results page, and the fixture
        // does not hold it.
        for (int p = 0; p < 2; ++p) {
            QCOMPARE(page_lines(report.pages[static_cast<std::size_t>(p)]), expected[p]);
            for (const PlacedLine& line : report.pages[static_cast<std::size_t>(p)]) {
                QCOMPARE(line.x, double(REPORT_LEFT));
            }
        }
        // Page indexes count from 0, so 2 is the third page. The chart must not be placed on an
        // item page.
        QVERIFY(!report.chart || report.chart->page == 2);
    }

    void results_page_data() {
        QTest::addColumn<SessionRecord>("record");
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<int>("chart_rows");
        const QString improvement_line = orvel::testing::improvement("15.9");
        // The scores are rounded to one decimal here, 60.2777... to 60.3 and 10.2777... to 10.3,
        // while the first page prints them in full.
        QTest::newRow("both, every score")
            << scored_record("both", ScoreValue::real(60.0 + 5.0 / 18.0), ScoreValue::real(50.0),
                             ScoreValue::real(10.0 + 5.0 / 18.0))
            << QStringList{"Results",
                           "Unaided Global: 60.3%",
                           "Aided Global: 50.0%",
                           "Global Benefit (Unaided " + DASH + " Aided): 10.3%",
                           "Answered items: unaided 18 of 18, aided 18 of 18",
                           orvel::testing::better_than("Unaided", "69.5"),
                           orvel::testing::better_than("Aided", "21.5"),
                           improvement_line,
                           "Scores against the norms",
                           NOTE,
                           CITATION}
            << 3;
        // The test type decides what is shown. The stored aided and benefit scores must appear
        // neither in the lines nor as rows of the chart.
        QTest::newRow("unaided only, an aided score left from before")
            << scored_record("unaided", ScoreValue::real(50.0), ScoreValue::real(20.0),
                             ScoreValue::real(30.0))
            << QStringList{"Results",
                           "Unaided Global: 50.0%",
                           "Answered items: unaided 18 of 18",
                           orvel::testing::better_than("Unaided", "83.8"),
                           "Scores against the norms",
                           NOTE,
                           CITATION}
            << 1;
        SessionRecord no_aided = scored_record("both", ScoreValue::real(70.0), {}, {});
        // An array of 18 empty answers counts as 0 of 18, so the array's length alone is not taken
        // as the number answered.
        no_aided.responses_aided = Answers(18, "");
        QTest::newRow("both, no aided answer")
            << no_aided
            << QStringList{"Results",
                           "Unaided Global: 70.0%",
                           "Aided Global: " + DASH + " (incomplete responses)",
                           "Global Benefit (Unaided " + DASH + " Aided): " + DASH,
                           "Answered items: unaided 18 of 18, aided 0 of 18",
                           orvel::testing::better_than("Unaided", "50.0"),
                           orvel::testing::NO_AIDED,
                           orvel::testing::NO_BENEFIT,
                           "Scores against the norms",
                           NOTE,
                           CITATION}
            << 1;
        SessionRecord from_file = scored_record("", ScoreValue::integer(42), {}, {});
        // Only "A" and "G" are valid answers: "b" is a small letter and "H" lies past the scale.
        // They count as 2 of 18, because the total comes from the form and not from the four
        // entries in the array.
        from_file.responses_unaided = Answers{"A", "b", "H", "G"};  // a file's own array
        QTest::newRow("an integer score read from a file")
            << from_file
            << QStringList{"Results",
                           "Unaided Global: 42.0%",
                           "Answered items: unaided 2 of 18",
                           orvel::testing::better_than("Unaided", "91.2"),
                           "Scores against the norms",
                           NOTE,
                           CITATION}
            << 1;
        // Without any score the heading of the chart goes as well, but the note and the citation
        // stay.
        QTest::newRow("nothing computed")
            << SessionRecord()
            << QStringList{"Results",
                           "Unaided Global: " + DASH + " (incomplete responses)",
                           "Answered items: unaided 0 of 18",
                           orvel::testing::NO_UNAIDED,
                           NOTE,
                           CITATION}
            << 0;
    }

    void results_page() {
        QFETCH(SessionRecord, record);
        QFETCH(QStringList, texts);
        QFETCH(int, chart_rows);
        const ResultsPageLines page = results_page_lines(record, 18);
        QCOMPARE(non_empty_texts(page.lines), texts);
        QCOMPARE(page.chart.rows.size(), static_cast<std::size_t>(chart_rows));
        // The place of the chart among the lines and its rows must come and go together; one
        // without the other would leave a gap or a chart with no place.
        QCOMPARE(page.chart_line.has_value(), chart_rows > 0);
        for (const ReportLine& line : page.lines) {
            QVERIFY2(right_end(line.text, line.size) <= REPORT_RIGHT, line.text.c_str());
        }

        // One page after the item pages: the chart between its heading and the note,
        // everything between the margins.
        const Report report = lay_out_report(record, FORM_A_QUESTIONS);
        QCOMPARE(report.pages.size(), std::size_t{3});
        const ReportPage& last = report.pages.back();
        QCOMPARE(QString::fromStdString(last.front().text), QString("Results"));
        QCOMPARE(last.front().y, REPORT_TOP);
        for (const PlacedLine& line : last) QVERIFY(line.y >= REPORT_BOTTOM);
        QCOMPARE(report.chart.has_value(), chart_rows > 0);
        // The rest measures the chart's position, which does not exist when there are no rows.
        if (!report.chart) return;
        QCOMPARE(report.chart->page, std::size_t{2});
        // The chart's height is counted in its own lines, so it is multiplied by the points per
        // line. It is subtracted because y grows upwards.
        const double bottom = report.chart->top - report.chart->chart.height * REPORT_CHART_LINE;
        int heading = 0;
        int note = 0;
        for (const PlacedLine& line : last) {
            // Both heights are baselines found by text. If a text were missing its height would
            // stay 0; the comparison of texts above has already required both.
            if (line.text == "Scores against the norms") heading = line.y;
            if (QString::fromStdString(line.text) == NOTE) note = line.y;
        }
        QVERIFY(report.chart->top < heading);
        // Clear of the note's capitals, 718 thousandths of its 9 points high.
        QVERIFY2(
            bottom > note + 9 * 0.718,
            qPrintable(QString("chart ends at %1, the note stands at %2").arg(bottom).arg(note)));
        QVERIFY(bottom > REPORT_BOTTOM);
    }

    void footers_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("date");  // "absent": a file without one
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("name and date")
            << "Ana"
            << "de la Cruz"
            << "12/20/2026"
            << QStringList{"de la Cruz, Ana", "Test Date: 12/20/2026", "Page 2 of 3"};
        // The comma and blank belong between two names, so they must be absent when either one is
        // empty.
        QTest::newRow("last name only")
            << ""
            << "Moreau"
            << "12/20/2026" << QStringList{"Moreau", "Test Date: 12/20/2026", "Page 2 of 3"};
        QTest::newRow("first name only")
            << "Ana"
            << ""
            << "12/20/2026" << QStringList{"Ana", "Test Date: 12/20/2026", "Page 2 of 3"};
        // Parts without a value are left out and not printed empty, which changes how many lines
        // the footer has.
        QTest::newRow("no name") << ""
                                 << ""
                                 << "12/20/2026"
                                 << QStringList{"Test Date: 12/20/2026", "Page 2 of 3"};
        QTest::newRow("no test date") << "Ana"
                                      << "Moreau"
                                      << "absent" << QStringList{"Moreau, Ana", "Page 2 of 3"};
        QTest::newRow("a name too long is cut")
            << "Maximiliana Evangelina"
            << "Oyelaran-Vandermeersch-Abernathy-Kowalczyk"
            << "12/20/2026"
            << QStringList{"Oyelaran-Vandermeersch-Abernathy-Kowalczyk, Maximili...",
                           "Test Date: 12/20/2026", "Page 2 of 3"};
        // The room is used up by the width as drawn, but the footer keeps the typed characters.
        // The number that fits therefore depends on whether the build has a CJK font.
        QTest::newRow("letters outside WinAnsi are measured as drawn")
            << QString("\u4e2d").repeated(60) << "Ng"
            << "12/20/2026"
            << QStringList{"Ng, " + QString("\u4e2d").repeated(FOOTER_CJK_FITS) + "...",
                           "Test Date: 12/20/2026", "Page 2 of 3"};
    }

    void footers() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, date);
        QFETCH(QStringList, texts);
        SessionRecord r = filled_record();
        r.patient.first_name = utf8(first);
        r.patient.last_name = utf8(last);
        // Distinguishes a record without a test date from one whose date is empty.
        r.patient.test_date = date == "absent" ? std::nullopt : std::optional(utf8(date));
        const ReportPage footer = footer_lines(r, 2, 3);
        QCOMPARE(footer_texts(footer), texts);
        // Starting 12 points left of the margin lets the first part pass through the same check as
        // the others: its x then has to be at least REPORT_LEFT.
        double right = REPORT_LEFT - 12.0;  // the right end of the part before
        for (const PlacedLine& line : footer) {
            QCOMPARE(line.size, 8);
            QCOMPARE(line.y, REPORT_FOOTER_Y);
            QVERIFY(line.y < REPORT_BOTTOM);
            QVERIFY2(line.x >= right + 12.0, line.text.c_str());
            right = line.x + report_text_width(line.text, 8);
        }
        // With no name the first part is the date, which does not stand at the left margin.
        if (!first.isEmpty() || !last.isEmpty()) QCOMPARE(footer.front().x, double(REPORT_LEFT));
        QVERIFY(std::abs(right - REPORT_RIGHT) < 1e-9);  // "Page N of M" ends at the margin
        if (texts.size() == 3) {
            const PlacedLine& middle = footer[1];
            // The date is centred on the page itself, not between its neighbours, so it does not
            // move with the length of the name.
            QCOMPARE(middle.x + report_text_width(middle.text, 8) / 2, REPORT_PAGE_WIDTH / 2);
        }
    }

    // A name or a date from a file can be of any length: the footer still fits.
    void footer_of_enormous_values() {
        SessionRecord r = filled_record();
        // Both values are too long at once, so cutting the name alone is not enough. The date must
        // be cut too, or the page number would have no room.
        r.patient.last_name = std::string(100000, 'W');
        r.patient.test_date = std::string(70000, '1');
        const ReportPage footer = footer_lines(r, 10, 12);
        QCOMPARE(footer.size(), std::size_t{3});
        QVERIFY(footer[0].text.ends_with("...") && footer[1].text.ends_with("..."));
        QVERIFY(footer[1].text.starts_with("Test Date: 111"));
        // The page number is never the part that gives way, even with two digits on either side.
        QCOMPARE(footer[2].text, std::string("Page 10 of 12"));
        // i + 1 < size() looks at neighbouring pairs without subtracting from an unsigned size.
        // The 1e-9 allows for rounding when a part was fitted exactly to its room.
        for (std::size_t i = 0; i + 1 < footer.size(); ++i) {
            QVERIFY(footer[i].x + report_text_width(footer[i].text, 8) + 12 <=
                    footer[i + 1].x + 1e-9);
        }
    }

    void every_page_has_its_footer() {
        SessionRecord r = filled_record();
        r.patient.first_name = "Ana";
        r.patient.last_name = "Moreau";
        const Report report = lay_out_report(r, FORM_B_QUESTIONS);
        QCOMPARE(report.footers.size(), report.pages.size());
        // footers[p] belongs to pages[p], so the two lists must have the same length before they
        // are walked together.
        for (std::size_t p = 0; p < report.pages.size(); ++p) {
            QCOMPARE(footer_texts(report.footers[p]),
                     (QStringList{"Moreau, Ana", "Test Date: 12/20/2026",
                                  QString("Page %1 of 3").arg(p + 1)}));
        }
    }

    void cut_to_fit_data() {
        // At 10 points "x" takes 5 points, "l" 2.22, a blank 2.78, "..." 8.34.
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("room");
        QTest::addColumn<QString>("fitted");
        QTest::newRow("fits exactly") << "xxxxxxxxxx" << 50.0 << "xxxxxxxxxx";
        // The dots need room too: 8 letters and the dots take 40 + 8.34 = 48.34, while 9 would
        // take 53.34. A lack of 0.01 point thus costs two letters.
        QTest::newRow("a little short") << "xxxxxxxxxx" << 49.99 << "xxxxxxxx...";
        // "xxxx " and the dots take 31.12 and would fit, but one "y" more takes 36.12. The blank
        // left at the cut is then removed.
        QTest::newRow("no blank before the dots") << "xxxx yyyy" << 33.0 << "xxxx...";
        // The dots come back even though they need 8.34 points. They are the shortest result for a
        // text that does not fit.
        QTest::newRow("less room than the dots") << "xxxxxxxxxx" << 8.0 << "...";
        // Two letters of 5.56 and the dots take 19.46. Each letter is two bytes in UTF-8, and a
        // cut by bytes could leave half of one.
        QTest::newRow("whole characters of a UTF-8 text")
            << QString("\u00e9").repeated(10) << 20.0 << QString("\u00e9").repeated(2) + "...";
        QTest::newRow("empty") << "" << 10.0 << "";
    }

    void cut_to_fit() {
        QFETCH(QString, text);
        QFETCH(double, room);
        QFETCH(QString, fitted);
        const std::string got = orvel::cut_to_fit(utf8(text), 10, room);
        QCOMPARE(QString::fromStdString(got), fitted);
        // The dots alone are exempt, as they may be wider than the room given.
        if (fitted != "...") QVERIFY(report_text_width(got, 10) <= room);
    }

    void winansi_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("ASCII") << "Name: O'Neil-Smith, 12/20/2026 (76)"
                               << QByteArray("Name: O'Neil-Smith, 12/20/2026 (76)");
        QTest::newRow("en dash") << "Unaided \u2013 Aided" << QByteArray("Unaided \x96 Aided");
        // The byte strings are split because a hex escape takes in every hex digit that follows:
        // "\x91a" would be read as one number.
        QTest::newRow("typographic quotes") << "\u2018a\u2019 \u201cb\u201d"
                                            << QByteArray(
                                                   "\x91"
                                                   "a\x92 \x93"
                                                   "b\x94");
        QTest::newRow("Latin-1 letters")
            << "Zo\u00eb M\u00fcller \u00c5se" << QByteArray("Zo\xeb M\xfcller \xc5se");
        QTest::newRow("WinAnsi's own extras") << "\u20ac \u0160\u017e \u0152 \u0178 \u2026"
                                              << QByteArray("\x80 \x8a\x9e \x8c \x9f \x85");
        // These letters have no place in WinAnsi but do have a base letter, which keeps a name
        // readable. The capital sharp s becomes the small one, byte DF, which WinAnsi does have.
        QTest::newRow("other Latin letters as their base letter")
            << "\u0141ukasz \u0150\u0171 \u0218\u021b \u1ec7 \u01da \u1e9e"
            << QByteArray("Lukasz Ou St e u \xdf");
        // The emoji is two units in a QString and four bytes in UTF-8, yet it gives one "?".
        QTest::newRow("anything else, one per character")
            << "\u4e2d\u6587 \U0001F600 \u03a9" << QByteArray("?? ? ?");
        QTest::newRow("control characters and a combining accent")
            << "a\tb\nc e\u0301" << QByteArray("a?b?c e?");
        QTest::newRow("no-break space and soft hyphen") << "a\u00a0b\u00adc"
                                                        << QByteArray(
                                                               "a\xa0"
                                                               "b\xad"
                                                               "c");
    }

    void winansi() {
        QFETCH(QString, text);
        QFETCH(QByteArray, bytes);
        const std::string out = to_winansi(utf8(text));
        // The size is passed explicitly, so the bytes compared are the string's whole content and
        // do not end at a zero byte.
        QCOMPARE(QByteArray(out.data(), static_cast<qsizetype>(out.size())), bytes);
        // One byte per character holds for each row, so a line keeps its number of characters when
        // it is converted.
        QCOMPARE(static_cast<int>(out.size()), characters(utf8(text)));
    }

    void winansi_of_broken_utf8() {
        // A lone continuation byte, a truncated sequence and an encoded surrogate.
        QCOMPARE(to_winansi("a\x80z"), std::string("a?z"));
        // In broken input each byte gives its own "?": two for the cut sequence here, three for
        // the encoded surrogate below. The conversion goes on, so the valid text around stays.
        QCOMPARE(to_winansi("a\xe2\x80"), std::string("a??"));
        QCOMPARE(to_winansi("\xed\xa0\x80."), std::string("???."));
    }

#ifdef ORVEL_WITH_PDF
    void writer_opens_pages_only_for_text() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        writer.set_font("Helvetica", 10);
        writer.draw_string(40, 752, "first page");
        writer.end_page();
        // No page is open at this second call, so it must do nothing. The empty string below must
        // not open one either, which leaves a single page in all.
        writer.end_page();
        writer.draw_string(40, 752, "");
        writer.end_page();
        const QByteArray pdf = QByteArray::fromStdString(writer.finish());
        QVERIFY(pdf.startsWith("%PDF-"));
        // The newline is part of the search, as "/Count 1" alone would also match a count of 10 or
        // more.
        QVERIFY(pdf.contains("/Count 1\n"));
        QVERIFY(pdf.contains("/MediaBox [ 0 0 612 792 ]"));
        // The standard font, referred to by name and not embedded.
        QVERIFY(pdf.contains("/BaseFont /Helvetica\n"));
        QVERIFY(pdf.contains("/Encoding /WinAnsiEncoding"));
        QVERIFY(!pdf.contains("/FontFile"));
        // finish ends the writer's life. Drawing afterwards has to be refused with an exception,
        // not silently lost.
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.draw_string(40, 700, "spent"));
    }

    void writer_opens_pages_for_shapes_too() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        writer.set_fill_colour({0.2, 0.4, 0.6});
        // No text and no font is set on either page, so each page has to be opened by the shapes
        // alone.
        writer.fill_polygon({{40, 700}, {80, 700}, { 60, 740 }});
        writer.end_page();
        writer.set_stroke_colour({1, 0, 0});
        writer.stroke_line({40, 600}, {300, 600}, 2);
        writer.fill_polygon({{40, 500}, {80, 500}, {80, 540}, { 40, 540 }}, 1);
        writer.end_page();
        QVERIFY(QByteArray::fromStdString(writer.finish()).contains("/Count 2\n"));
    }

    void writer_refuses_a_polygon_of_two_points() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.fill_polygon({{40, 700}, { 80, 700 }}));
        // The refused call must leave the writer in working order: the next polygon is drawn and
        // the document can be finished.
        writer.fill_polygon({{40, 700}, {80, 700}, { 60, 740 }});  // still usable
        QVERIFY(QByteArray::fromStdString(writer.finish()).contains("/Count 1\n"));
    }

    void writer_refuses_an_unknown_font() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.set_font("No Such Font", 10));
        // The failed set_font has not put any font in place, so text is refused as well and not
        // drawn in some default font.
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.draw_string(40, 752, "no font chosen"));
    }

    void writer_without_text_gives_one_empty_page() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        QVERIFY(QByteArray::fromStdString(writer.finish()).contains("/Count 1\n"));
    }

    // The report measures its lines without the PDF library; the widths must be the
    // ones the library draws with.
    void helvetica_widths_are_the_pdf_librarys() {
        // Without an error handler the library reports a failure through its return values, so the
        // pointers are checked before they are used.
        HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
        QVERIFY(pdf != nullptr);
        HPDF_Font font = HPDF_GetFont(pdf, "Helvetica", "WinAnsiEncoding");
        HPDF_Encoder encoder = HPDF_GetEncoder(pdf, "WinAnsiEncoding");
        QVERIFY(font != nullptr && encoder != nullptr);
        std::string all;
        for (int byte = 1; byte < 256; ++byte) {
            const std::string one(1, static_cast<char>(byte));
            const auto* bytes = reinterpret_cast<const HPDF_BYTE*>(one.c_str());
            const HPDF_TextWidth measured = HPDF_Font_TextWidth(font, bytes, 1);
            // Both figures are thousandths of the font size, so they can be compared as whole
            // numbers without rounding.
            QCOMPARE(text_width_units(one), static_cast<long>(measured.width));
            QCOMPARE(helvetica_glyph_width(static_cast<unsigned char>(byte)),
                     static_cast<int>(measured.width));
            const HPDF_UNICODE unicode = HPDF_Encoder_GetUnicode(encoder, byte);
            // Asks the library a second way, by the character instead of the byte. Control codes
            // and bytes without a character have no such width to compare.
            if (byte >= 0x20 && unicode != 0) {
                QCOMPARE(helvetica_glyph_width(static_cast<unsigned char>(byte)),
                         static_cast<int>(HPDF_Font_GetUnicodeWidth(font, unicode)));
            }
            all += one;
        }
        const auto* bytes = reinterpret_cast<const HPDF_BYTE*>(all.c_str());
        const HPDF_TextWidth measured =
            HPDF_Font_TextWidth(font, bytes, static_cast<HPDF_UINT>(all.size()));
        // The widths of a long text are simply added up; this would fail if the library brought
        // certain pairs of letters closer together.
        QCOMPARE(text_width_units(all), static_cast<long>(measured.width));
        // At 10 points a thousandth of the size is 0.01 point, hence the division by 100.
        QCOMPARE(text_width(all, 10), measured.width / 100.0);
        HPDF_Free(pdf);
    }

    // A report whose texts WinAnsi holds is drawn in Helvetica alone, byte for byte
    // as before any other font could be embedded. A deliberate change of the report's
    // lines or drawing gives a new digest; take it from the failure's message.
    void all_winansi_report_is_unchanged() {
        SessionRecord r = filled_record();
        // These names hold accented letters, quotes and an ellipsis, so the digest also covers
        // letters beyond ASCII that WinAnsi has.
        r.patient.first_name = "Zo\u00eb \u2018Jo\u2019";
        r.patient.last_name = "M\u00fcller-\u0160imon \u2026";
        const Report report = lay_out_report(r, FORM_A_QUESTIONS);
        const QByteArray pdf = QByteArray::fromStdString(report_pdf(report));
        const QByteArray digest = QCryptographicHash::hash(pdf, QCryptographicHash::Sha256).toHex();
        QCOMPARE(digest,
                 QByteArray("1df50acd26cb22365aeba26f95259a2048d7c09970494497542934dfc5321ea8"));
    }

    // Which font draws what: WinAnsi in Helvetica, other alphabets in DejaVu Sans,
    // Chinese and Japanese in the CJK font, Korean in the Hangul font, and anything
    // else as U+FFFD.
    void runs_by_font_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("fonts");  // a letter a run: h, s (sans), c (CJK), k (Hangul)
        QTest::addColumn<QStringList>("drawn");
        QTest::newRow("WinAnsi") << "Zo\u00eb \u2013 O\u2019Neil"
                                 << "h" << QStringList{"Zo\u00eb \u2013 O\u2019Neil"};
        QTest::newRow("empty") << ""
                               << "h" << QStringList{""};
        QTest::newRow("Latin outside WinAnsi")
            << "\u0141ukasz Nguy\u1ec5n"
            << "shsh" << QStringList{"\u0141", "ukasz Nguy", "\u1ec5", "n"};
        // The blank between the two letters belongs to WinAnsi and goes back to Helvetica, which
        // makes three runs out of three characters.
        QTest::newRow("Greek and Cyrillic") << "\u03a9 \u0416"
                                            << "shs" << QStringList{"\u03a9", " ", "\u0416"};
        QTest::newRow("Chinese and Japanese")
            << "\u738b \u3072\u30ab\u5c71"
            << "chc" << QStringList{"\u738b", " ", "\u3072\u30ab\u5c71"};
        QTest::newRow("Korean") << "\uae40\ubbfc\uc900"
                                << "k" << QStringList{"\uae40\ubbfc\uc900"};
        const QString r(QChar(0xFFFD));
        // Six characters, counting the emoji, the tab and the direction mark, give six replacement
        // signs. They share a run because they are drawn in the same font.
        QTest::newRow("right to left, joined, past the BMP, controls")
            << "\u05e9\u0645\u0928\U0001F600\t\u202e"
            << "s" << QStringList{r.repeated(6)};
    }

    void runs_by_font() {
        for (const std::string_view file :
             {REPORT_SANS_FONT_FILE, REPORT_CJK_FONT_FILE, REPORT_HANGUL_FONT_FILE}) {
            if (!QFile::exists(QString::fromUtf8(file.data()))) {
                QSKIP(
                    "the report's fonts (fonts-dejavu-core, fonts-droid-fallback, fonts-nanum) "
                    "are not installed");
            }
        }
        QFETCH(QString, text);
        QFETCH(QString, fonts);
        QFETCH(QStringList, drawn);
        const std::vector<ReportRun> runs = report_runs(utf8(text));
        QString got_fonts;
        QStringList got_drawn;
        long width = 0;
        for (const ReportRun& run : runs) {
            // The font's enum value is the index, so the four letters must stand in the order of
            // the enum.
            got_fonts += QString("hsck")[static_cast<int>(run.font)];
            got_drawn << (run.font == ReportFont::helvetica
                              ? QString::fromLatin1(run.bytes.data())  // WinAnsi's own letters
                              : QString::fromStdString(run.bytes));
            width += run.width;
        }
        QCOMPARE(got_fonts, fonts);
        // A text drawn wholly in Helvetica is compared by its bytes. WinAnsi's dashes and quotes
        // lie at 80 to 9F, where Latin-1 has control codes, so got_drawn would differ from the
        // typed text.
        if (fonts == "h") {
            QCOMPARE(runs[0].bytes, to_winansi(utf8(text)));
            QCOMPARE(width, text_width_units(to_winansi(utf8(text))));
        } else {
            QCOMPARE(got_drawn, drawn);
        }
        // The width used for the layout has to be the sum of the runs, or lines in mixed fonts
        // would be broken at the wrong place.
        QCOMPARE(report_text_width(utf8(text), 10), width / 100.0);
    }

    // The glyphs a composite glyph is drawn from, down to the simple ones: DejaVu
    // draws "\u1ec5" from "e" and an accent that is itself composite.
    void composite_glyphs_and_their_parts() {
        QFile file(QString::fromUtf8(REPORT_SANS_FONT_FILE.data()));
        if (!file.open(QIODevice::ReadOnly)) QSKIP("fonts-dejavu-core is not installed");
        const QByteArray bytes = file.readAll();
        const std::string_view font(bytes.constData(), static_cast<std::size_t>(bytes.size()));
        HPDF_Doc pdf = HPDF_New(nullptr, nullptr);
        const char* name = HPDF_LoadTTFontFromFile(pdf, file.fileName().toUtf8().constData(), 0);
        QVERIFY(name != nullptr);
        HPDF_FontDef definition = HPDF_GetFontDef(pdf, name);
        // The cast keeps 16 bits, so this lookup is good for characters up to U+FFFF only, as
        // those used below are.
        auto glyph = [&](char32_t c) {
            return static_cast<std::uint16_t>(
                HPDF_TTFontDef_GetGlyphid(definition, static_cast<HPDF_UINT16>(c)));
        };
        const std::vector<std::uint16_t> parts = glyph_parts(font, glyph(0x1EC5));
        QVERIFY(std::find(parts.begin(), parts.end(), glyph(U'e')) != parts.end());
        QVERIFY(parts.size() >= 3);  // "e", the accent, and the accent's own parts
        for (const std::uint16_t part : parts) {
            // A part must have fewer parts than the whole. Were it equal, a glyph would contain
            // itself and following its parts would not end.
            QVERIFY(glyph_parts(font, part).size() < parts.size());
        }
        // In this font the Greek omicron is a composite made of the Latin "o" alone, the shortest
        // list a composite can give. The "o" itself is simple and gives an empty one.
        QCOMPARE(glyph_parts(font, glyph(0x03BF)), std::vector<std::uint16_t>{glyph(U'o')});
        QVERIFY(glyph_parts(font, glyph(U'o')).empty());
        // A font cut short, or no font at all, has no parts to give.
        for (const std::size_t length : {std::size_t{0}, std::size_t{11}, font.size() / 2}) {
            QVERIFY(glyph_parts(font.substr(0, length), glyph(0x1EC5)).size() <= parts.size());
        }
        // With every byte at FF the counts and offsets read from the data are as large as they can
        // be, so trusting them would lead far outside the 4,096 bytes.
        QVERIFY(glyph_parts(std::string(4096, '\xff'), 7).empty());
        HPDF_Free(pdf);
    }

    // A font file that is missing or no font, and a character the embedded font's
    // two-byte codes cannot hold, are refused with a reason, not drawn wrong.
    void writer_refuses_what_an_embedded_font_cannot_draw() {
        PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.set_embedded_font("/nonexistent/font.ttf", 10));
        QTemporaryFile not_a_font;
        QVERIFY(not_a_font.open());
        not_a_font.write(QByteArray(4096, 'x'));
        // Closing writes out the buffered bytes, so the library finds the full content when it
        // opens the file by name. The file itself stays until the object is destroyed.
        not_a_font.close();
        QVERIFY_THROWS_EXCEPTION(PdfError,
                                 writer.set_embedded_font(not_a_font.fileName().toStdString(), 10));
        if (!QFile::exists(QString::fromUtf8(REPORT_SANS_FONT_FILE.data()))) {
            QSKIP("fonts-dejavu-core is not installed");
        }
        writer.set_embedded_font(std::string(REPORT_SANS_FONT_FILE), 10);
        // U+1F600 is above FFFF and does not fit into a two-byte code; cutting it down would draw
        // another character. The omega below then shows that the refusal did no harm to the
        // writer.
        QVERIFY_THROWS_EXCEPTION(PdfError, writer.draw_string(40, 700, "\U0001F600"));
        writer.draw_string(40, 700, "\u03a9");
        const QByteArray pdf = QByteArray::fromStdString(writer.finish());
        // FontFile2 is the PDF key under which a TrueType font is embedded, so its presence shows
        // that the font travels with the document.
        QVERIFY(pdf.contains("/FontFile2"));
    }

    void full_report_document() {
        const Report report = lay_out_report(filled_record(), FORM_A_QUESTIONS);
        const QByteArray pdf = QByteArray::fromStdString(report_pdf(report));
        QVERIFY(pdf.startsWith("%PDF-"));
        // Two item pages and the Results page.
        QVERIFY(pdf.contains("/Count 3\n"));
        // trimmed removes the line end that may follow the closing mark, so that the mark itself
        // has to be last.
        QVERIFY(pdf.trimmed().endsWith("%%EOF"));
    }
#endif
};

QTEST_APPLESS_MAIN(ReportTest)
#include "test_report.moc"
