// "Save as PDF...": the dialog, the report's pages as a PDF reader sees them, the
// checks of qpdf and pdffonts, and the failures.
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <cmath>
#include <memory>

#include "core/chart/norms_chart.h"
#include "core/report/pdf_availability.h"
#include "core/report/report.h"
#include "core/report/report_fonts.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "support/app_fixture.h"
#include "support/chart_helpers.h"
#include "support/expected_results_texts.h"
#include "support/file_size_limit.h"
#include "support/report_fixtures.h"
#include "support/session_helpers.h"

#ifdef ORVEL_HAVE_POPPLER
#include <poppler/cpp/poppler-document.h>
#include <poppler/cpp/poppler-image.h>
#include <poppler/cpp/poppler-page-renderer.h>
#include <poppler/cpp/poppler-page.h>
#endif

using namespace orvel;
using namespace orvel::testing;

namespace {

// One line of a page as a reader extracts it: its words joined by one blank, the
// left edge of its first word, the right edge of its last and its baseline above
// the page's bottom edge.
struct PdfLine {
    // Words are joined by read_pdf with one blank, however wide the gap on the page was.
    // Comparisons on this text therefore say nothing about spacing; x and right do that.
    QString text;
    double x = 0;
    // The baseline is rounded to a whole point, so tests can compare it exactly against numbers
    // such as 466 or 752. The horizontal edges keep their fractions.
    int y = 0;
    double right = 0;
};

// One page as read_pdf returns it, in points. A row goes to lines or footer by its baseline alone,
// so a body row that slipped below REPORT_BOTTOM would turn up in footer and be missing from
// lines.
struct PdfPage {
    double width = 0;
    double height = 0;
    QList<PdfLine> lines;   // top to bottom, between the margins
    QList<PdfLine> footer;  // below the bottom margin
};

#ifdef ORVEL_HAVE_POPPLER

// poppler's word boxes run from the font's ascent to its descent; Helvetica's are
// 718 and -207 thousandths of the size, so the baseline lies 718/925 of the way down.
constexpr double HELVETICA_ASCENT_SHARE = 718.0 / 925.0;

// Rebuilds printed lines from loose words: it collects each word with its baseline, sorts from top
// to bottom, groups the words into rows, sorts each row from left to right and joins it. A file
// that poppler cannot load gives an empty list, which find_line reports as page 0, so the
// comparisons in the tests fail instead of indexing into nothing.
QList<PdfPage> read_pdf(const QString& path) {
    QList<PdfPage> pages;
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!doc) return pages;
    for (int i = 0; i < doc->pages(); ++i) {
        std::unique_ptr<poppler::page> page(doc->create_page(i));
        PdfPage out;
        const poppler::rectf box = page->page_rect();
        out.width = box.width();
        out.height = box.height();
        struct Word {
            int y;
            double x;
            double right;
            QString text;
            bool space_after;
        };
        QList<Word> words;
        for (const poppler::text_box& word : page->text_list()) {
            const poppler::rectf b = word.bbox();
            // poppler measures a word's box downwards from the top of the page, while the report's
            // coordinates rise from the bottom, hence the subtraction. A box 9.25 points high with
            // its top at 100 on a 792-point page has its baseline at 792 - (100 + 7.18) = 684.82,
            // stored as 685.
            const double baseline = out.height - (b.top() + b.height() * HELVETICA_ASCENT_SHARE);
            const poppler::byte_array text = word.text().to_utf8();
            words.append({static_cast<int>(std::lround(baseline)), b.x(), b.x() + b.width(),
                          QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())),
                          word.has_space_after()});
        }
        // Words of an embedded font have other ascents than Helvetica's, so their
        // baselines come out a point or two off: a line takes every word within three
        // points of its first one, left to right.
        std::stable_sort(words.begin(), words.end(),
                         [](const Word& a, const Word& b) { return a.y > b.y; });
        QList<QList<Word>> rows;
        for (const Word& word : words) {
            // The comparison is with the row's first word, which is its highest because of the
            // sort above, and not with the previous word, so small steps cannot add up and merge
            // two lines. Words at 688, 686 and 685 share a row; one at 684 starts the next, since
            // 688 - 684 is more than 3.
            if (rows.isEmpty() || rows.back()[0].y - word.y > 3) rows.append(QList<Word>());
            rows.back().append(word);
        }
        // The sort by x has to wait until all rows are complete: the grouping above relies on
        // element 0 being the highest word, and after this sort element 0 is the leftmost one.
        for (QList<Word>& row : rows) {
            std::stable_sort(row.begin(), row.end(),
                             [](const Word& a, const Word& b) { return a.x < b.x; });
            // The leftmost word decides where the whole row belongs and also gives the line its y.
            // A row is never empty here, because each one is created together with its first word.
            QList<PdfLine>& lines = row[0].y < REPORT_BOTTOM ? out.footer : out.lines;
            PdfLine line{row[0].text, row[0].x, row[0].y, row[0].right};
            for (qsizetype i = 1; i < row.size(); ++i) {
                // Two neighbours are separate words if poppler saw a blank after the first or if
                // more than one point lies between them. The second test catches texts placed
                // apart without a blank character, such as the parts of the footer. Pieces that
                // touch, as when the font changes within a word, are joined without a blank.
                const bool apart = row[i - 1].space_after || row[i].x - row[i - 1].right > 1;
                line.text += (apart ? " " : "") + row[i].text;
                line.right = row[i].right;
            }
            lines.append(line);
        }
        pages.append(out);
    }
    return pages;
}

// Page `index` (0-based) as a picture at `scale` pixels per point.
QImage render_page(const QString& path, int index, double scale) {
    // The picture's size follows from the scale: a 612 by 792 point page at scale 4 gives 2448 by
    // 3168 pixels. A file that cannot be loaded or an index past the last page gives a null image,
    // which callers have to check.
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (!doc || index >= doc->pages()) return {};
    std::unique_ptr<poppler::page> page(doc->create_page(index));
    poppler::page_renderer renderer;
    renderer.set_image_format(poppler::image::format_argb32);
    // The renderer takes dots per inch, and a point is 1/72 inch, so 72 * scale gives exactly
    // scale pixels per point.
    const poppler::image image = renderer.render_page(page.get(), 72 * scale, 72 * scale);
    // This QImage only wraps poppler's pixel buffer, which is released when the function returns.
    // The copy gives the result its own pixels; without it the caller would read freed memory. The
    // format has to match the one set on the renderer.
    return QImage(reinterpret_cast<const uchar*>(image.const_data()), image.width(), image.height(),
                  image.bytes_per_row(), QImage::Format_ARGB32)
        .copy();
}

#endif

#ifdef ORVEL_HAVE_POPPLER
// Whether every character on page `index` (0-based) outside ASCII left ink inside its
// box: a glyph that the embedded font lacks draws nothing.
bool every_character_inked(const QString& path, int index) {
    // Four pixels per point in each direction, so one square point covers 16 pixels. The threshold
    // of 4 dark pixels below then equals a quarter of a square point of ink.
    constexpr double scale = 4;
    const QImage image = render_page(path, index, scale);
    std::unique_ptr<poppler::document> doc(
        poppler::document::load_from_file(QFile::encodeName(path).toStdString()));
    if (image.isNull() || !doc) return false;
    std::unique_ptr<poppler::page> page(doc->create_page(index));
    for (const poppler::text_box& word : page->text_list()) {
        const poppler::byte_array bytes = word.text().to_utf8();
        const QString text = QString::fromUtf8(bytes.data(), static_cast<qsizetype>(bytes.size()));
        // The boxes are asked for by character, so the text is split into code points. In UTF-16 a
        // character beyond U+FFFF takes two units, and every index after it would point at the
        // wrong box.
        const QList<uint> chars = text.toUcs4();
        for (qsizetype i = 0; i < chars.size(); ++i) {
            // ASCII is passed over, so a page with nothing but ASCII returns true without a pixel
            // being looked at.
            if (chars[i] < 0x80) continue;
            const poppler::rectf box = word.char_bbox(static_cast<std::size_t>(i));
            if (box.width() < 0.5) continue;  // an accent over the letter before it
            int dark = 0;
            // Box edges are in points from the top left corner, as are the picture's rows, so
            // scaling is enough and no flip is needed. The bounds check inside covers boxes that
            // reach past the page's edge.
            for (int y = qRound(box.top() * scale); y < qRound(box.bottom() * scale); ++y) {
                for (int x = qRound(box.left() * scale); x < qRound(box.right() * scale); ++x) {
                    if (image.valid(x, y) && qGray(image.pixel(x, y)) < 128) ++dark;
                }
            }
            if (dark < 4) {
                qWarning() << "nothing drawn for" << QString::number(chars[i], 16) << "in" << text;
                return false;
            }
        }
    }
    return true;
}
#endif

// All three files have to be present, since the data rows of names_in_every_script use a different
// font for different scripts. One missing file skips the whole test, not just the rows that need
// it.
bool have_report_fonts() {
    for (const std::string_view file :
         {REPORT_SANS_FONT_FILE, REPORT_CJK_FONT_FILE, REPORT_HANGUL_FONT_FILE}) {
        // A string_view need not end in a null character, so the length is passed along with the
        // pointer.
        if (!QFile::exists(QString::fromUtf8(file.data(), static_cast<qsizetype>(file.size())))) {
            return false;
        }
    }
    return true;
}

// One string per line, "x y text", in the form the stored page fixture uses: item_pages_as_before
// compares the two directly, so a change of this format needs the fixture changed as well. The
// coordinate x is printed with up to six significant digits.
QStringList placed_texts(const QList<PdfLine>& lines) {
    QStringList out;
    for (const PdfLine& line : lines)
        out << QString("%1 %2 %3").arg(line.x).arg(line.y).arg(line.text);
    return out;
}

// The texts without their places, for checks that care only about wording and order.
QStringList texts_of(const QList<PdfLine>& lines) {
    QStringList out;
    for (const PdfLine& line : lines) out << line.text;
    return out;
}

// The page (1-based) and line that begin with `start`, or page 0.
std::pair<int, PdfLine> find_line(const QList<PdfPage>& pages, const QString& start) {
    // Pages are searched in order and the first match wins, so a start that also occurs later,
    // such as "Unaided: ", yields its first line. Footers are not searched. Numbers are told apart
    // by their full start: "1. " does not match "11. ".
    for (int p = 0; p < pages.size(); ++p) {
        for (const PdfLine& line : pages[p].lines) {
            if (line.text.startsWith(start)) return {p + 1, line};
        }
    }
    return {0, {}};
}

// The line after the one that begins with `start`, across pages.
std::pair<int, PdfLine> line_after(const QList<PdfPage>& pages, const QString& start) {
    // The flag is set by the line just examined and read at the next one, and it outlives the page
    // loop, so a match on the last line of page 1 returns the first line of page 2. A match on the
    // very last line, like no match at all, returns page 0.
    bool found = false;
    for (int p = 0; p < pages.size(); ++p) {
        for (const PdfLine& line : pages[p].lines) {
            if (found) return {p + 1, line};
            found = line.text.startsWith(start);
        }
    }
    return {0, {}};
}

// Body lines of all pages in one list, without the footers, so that neighbours in the list are
// neighbours in the text even across a page break.
QStringList all_texts(const QList<PdfPage>& pages) {
    QStringList texts;
    for (const PdfPage& page : pages) {
        for (const PdfLine& line : page.lines) texts << line.text;
    }
    return texts;
}

// The paths come in as macros. One is taken as missing if it is empty or has the ending that CMake
// gives to a program it did not find; the file itself is not looked for.
bool have_program(const char* path) {
    return !QString(path).isEmpty() && !QString(path).endsWith("NOTFOUND");
}

// Standard output comes first and standard error is appended to it, so checks on the returned text
// also see the warnings and errors that the tools print there.
QString run(const char* program, const QStringList& arguments, int* exit_code) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(30000);
    *exit_code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

// A long item text that the report prints on two lines.
QString two_line_item(int n) {
    // With its number the text has 119 characters for item 1: "1. " is 3, "Long item 1 " 12, the
    // repeated words 6 * 16 = 96 and "to wrap." 8. That is more than the 90 that fit on one line,
    // see long_item_lines, and well short of needing a third.
    return QString("Long item %1 ").arg(n) + QString("with many words ").repeated(6) + "to wrap.";
}

}  // namespace

// QSKIP returns from the function it stands in, so these stand in each test.
#define SKIP_WITHOUT_PDF() \
    if (!pdf_writer_available()) QSKIP("built without libharu: no PDF is written")

// Tests with names beyond Helvetica's characters need the font files at run time, in addition to
// the PDF writer, so they use this after one of the other skips.
#define SKIP_WITHOUT_FONTS() \
    if (!have_report_fonts()) QSKIP("the report's fonts are not installed (scripts/packages.txt)")

#ifdef ORVEL_HAVE_POPPLER
// With poppler built in, the one thing that can still be lacking is the writer, so this check is
// the same as SKIP_WITHOUT_PDF.
#define SKIP_WITHOUT_READER() SKIP_WITHOUT_PDF()
#else
// Without poppler the test is skipped outright, whether or not a PDF could be written, because
// save_and_read would return no pages.
#define SKIP_WITHOUT_READER() QSKIP("poppler-cpp is not installed: the PDF cannot be read back")
#endif

// Each test fills the application's variables, queues the answers to the dialogs it expects, calls
// save_as_pdf and then looks at the recorded dialogs and at the file. The fixture and the folder
// are new for every test and every data row; the switch for the PDF writer is global and is put
// back in cleanup.
class PdfReportTest : public QObject {
    Q_OBJECT

    bool available_at_start_ = false;
    // Held by pointer so that init can build a new application each time and a test can replace it
    // with one set up differently, as the test of the typed date does.
    std::unique_ptr<AppFixture> f_;
    // Receives every file a test writes. Several tests list its contents to prove that nothing was
    // written or left behind.
    std::unique_ptr<QTemporaryDir> dir_;

    OrvelApp& app() { return f_->app(); }
    FakeDialogs& dialogs() { return f_->dialogs(); }

    // Saves the report to `name` in the test's folder, answering the dialog.
    QString save(const QString& name = "report.pdf") {
        // The path is queued before the call because save_as_pdf asks for it while it runs. It is
        // returned whether or not a file was written. If the file already exists, the caller also
        // has to queue the answer to the question about replacing it.
        const QString path = dir_->filePath(name);
        dialogs().next_path(path);
        app().save_as_pdf();
        return path;
    }

    // Saves and reads the report back; checks that it was reported saved.
    QList<PdfPage> save_and_read() {
        // Exactly one message box titled "Saved" is required, counting all boxes recorded so far.
        // A test whose preparation can raise boxes has to clear them first, and one that expects
        // the question about replacing a file has to use save instead.
        const QString path = save();
        const QList<DialogCall> boxes = dialogs().messages();
        if (boxes.size() != 1 || boxes[0].title != "Saved") {
            qWarning() << "unexpected boxes" << (boxes.isEmpty() ? QString() : boxes[0].text);
            return {};
        }
#ifdef ORVEL_HAVE_POPPLER
        return read_pdf(path);
#else
        return {};
#endif
    }

    // Gives all 18 items the same letter. An empty string stands for no answer and prints as "-".
    void answer_all(const QString& unaided, const QString& aided) {
        app().responses_unaided = Answers(18, unaided.toStdString());
        app().responses_aided = Answers(18, aided.toStdString());
    }

private slots:
    // Runs once before the first test, so it records the writer's real state before any test can
    // switch it off.
    void initTestCase() { available_at_start_ = pdf_writer_available(); }

    void init() {
        // The fixed day keeps the expected texts independent of the day the tests run: the test
        // date in the footers and the age after the date of birth are both written out in the
        // checks.
        f_ = std::make_unique<AppFixture>(FIXED_TODAY, false);
        dir_ = std::make_unique<QTemporaryDir>();
        QVERIFY(dir_->isValid());
    }

    // Qt Test calls this after a failed or skipped test too, so a test that switched the writer
    // off cannot affect the next. The application goes first, while the folder it saved into still
    // exists.
    void cleanup() {
        f_.reset();
        dir_.reset();
        set_pdf_available_for_tests(available_at_start_);
    }

    // ---- Without a PDF writer --------------------------------------------------

    void not_available_shows_the_box_only() {
        set_pdf_available_for_tests(false);
        f_->choose("A", "paged", "both");
        answer_all("D", "F");
        // A path is queued although no file dialog may open. If one did, the count of calls would
        // be 2 and never.pdf would appear in the folder, so both checks below would notice.
        dialogs().next_path(dir_->filePath("never.pdf"));
        app().save_as_pdf();

        QCOMPARE(dialogs().calls.size(), 1);
        const DialogCall box = dialogs().calls[0];
        QCOMPARE(box.kind, QString("error"));
        QCOMPARE(box.title, QString("PDF not available"));
        QVERIFY(box.text.contains("libharu"));
        QVERIFY(box.text.contains("libhpdf-dev"));
        QVERIFY(box.text.contains("rebuild"));
        QVERIFY(!app().global_unaided);  // no scoring
        QVERIFY(QDir(dir_->path()).isEmpty());
    }

    void built_without_libharu() {
#ifdef ORVEL_WITH_PDF
        QSKIP("built with libharu");
#else
        QVERIFY(!pdf_writer_available());
        app().save_as_pdf();
        QCOMPARE(dialogs().calls.size(), 1);
        QCOMPARE(dialogs().calls[0].title, QString("PDF not available"));
#endif
    }

    // ---- The dialog --------------------------------------------------------------

    void a_date_still_being_typed_is_checked_first_data() {
        // An empty second column marks a date that has to be refused; the test chooses its whole
        // course by it.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("printed");  // the line of the date of birth; none: refused
        QTest::newRow("month 13") << "13/45/1999"
                                  << "";
        QTest::newRow("February 30") << "02/30/1980"
                                     << "";
        // The age follows from the fixed day, 12/20/2026: the birthday on January 2 has passed, so
        // 2026 - 1990 = 36.
        QTest::newRow("a valid date") << "01/02/1990"
                                      << "Date of Birth: 01/02/1990 Age: 36";
    }

    // Ctrl+P with the focus still in the date-of-birth entry prints only a date that
    // passed the entry's check, with its age; "Invalid date" comes before any dialog.
    void a_date_still_being_typed_is_checked_first() {
        SKIP_WITHOUT_PDF();
        QFETCH(QString, typed);
        QFETCH(QString, printed);
        // Replaces the application that init built, since typing needs a window that is active and
        // can give the entry the focus. Anything set on the earlier fixture would be lost, so the
        // name is set after this.
        f_ = std::make_unique<AppFixture>(FIXED_TODAY, true);
        QVERIFY(f_->activate());
        app().var_last_name.set("Moreau");
        auto* entry = f_->find<QLineEdit>("dob_entry");
        entry->setFocus();
        QTest::keyClicks(entry, typed);
        const QString path = dir_->filePath("report.pdf");
        // A path is queued only for the date that passes. The check that no path is left then
        // proves for this row that the dialog was opened and took it.
        if (!printed.isEmpty()) dialogs().next_path(path);
        QTest::keyClick(entry, Qt::Key_P, Qt::ControlModifier);

        QVERIFY(dialogs().paths.empty());
        if (printed.isEmpty()) {
            QCOMPARE(dialogs().calls.size(), 1);
            QCOMPARE(dialogs().calls[0].title, QString("Invalid date"));
            QVERIFY(!QFile::exists(path));
            // The refused text must not reach the variable either, or a later save would print it.
            QCOMPARE(app().var_dob.get(), QString());
            return;
        }
        QCOMPARE(dialogs().messages().last().title, QString("Saved"));
#ifdef ORVEL_HAVE_POPPLER
        const QList<PdfPage> pages = read_pdf(path);
        QVERIFY(!pages.isEmpty());
        QStringList texts;
        for (const PdfLine& line : pages[0].lines) texts << line.text;
        QVERIFY2(texts.contains(printed), qPrintable(texts.join('\n')));
#endif
    }

    void proposed_name_data() {
        QTest::addColumn<QString>("last_name");
        QTest::addColumn<QString>("proposed");
        QTest::newRow("no last name") << ""
                                      << "ORVEL_report_ORVEL";
        // The fallback name is for an empty last name only. Blanks count as a name, are trimmed
        // away, and leave just the suffix "_ORVEL".
        QTest::newRow("only blanks") << "   "
                                     << "_ORVEL";
        // Outer blanks are dropped and each inner one becomes an underscore, so two blanks give
        // two underscores. Tabs are trimmed at the ends in the next row but kept inside.
        QTest::newRow("blanks inside and around") << "  van der  Berg "
                                                  << "van_der__Berg_ORVEL";
        QTest::newRow("tab inside kept, tabs around trimmed") << "\tO\tNeil\t"
                                                              << "O\tNeil_ORVEL";
        QTest::newRow("letters outside WinAnsi") << "\u0141uk \u4e2d"
                                                 << "\u0141uk_\u4e2d_ORVEL";
    }

    void proposed_name() {
        SKIP_WITHOUT_PDF();
        QFETCH(QString, last_name);
        QFETCH(QString, proposed);
        // The dialog is cancelled, so only the proposal is examined and nothing is written. The
        // name is proposed without ".pdf"; the extension is passed separately as the default
        // suffix.
        app().var_last_name.set(last_name);
        dialogs().next_cancel();
        app().save_as_pdf();

        QCOMPARE(dialogs().calls.size(), 1);
        const DialogCall call = dialogs().calls[0];
        QCOMPARE(call.kind, QString("save_file"));
        QCOMPARE(call.title, QString("Save ORVEL report as PDF"));
        QCOMPARE(call.text, proposed);
        QCOMPARE(call.default_suffix, QString("pdf"));
        QCOMPARE(call.types.size(), 2);
        QCOMPARE(call.types[0].label, QString("PDF files"));
        QCOMPARE(call.types[0].pattern, QString("*.pdf"));
        QCOMPARE(call.types[1].label, QString("All files"));
        QCOMPARE(call.types[1].pattern, QString("*.*"));
    }

    void cancel_changes_nothing() {
        SKIP_WITHOUT_PDF();
        f_->choose("A", "paged", "both");
        answer_all("D", "F");
        // A stored score that the answers would not produce: D throughout gives 50.0. If scoring
        // ran before the dialog was answered, the 7 would be overwritten and an aided score would
        // appear.
        app().global_unaided = ScoreValue::integer(7);
        dialogs().next_cancel();
        app().save_as_pdf();

        QCOMPARE(dialogs().calls.size(), 1);  // the dialog alone
        QCOMPARE(app().global_unaided, StoredScore(ScoreValue::integer(7)));
        QVERIFY(!app().global_aided);
        QVERIFY(QDir(dir_->path()).isEmpty());
    }

    // ---- The written report ------------------------------------------------------

    void full_report_data() {
        QTest::addColumn<QString>("form");
        QTest::newRow("Form A") << "A";
        QTest::newRow("Form B") << "B";
    }

    void full_report() {
        SKIP_WITHOUT_READER();
        QFETCH(QString, form);
        f_->choose(form, "paged", "both");
        // The items printed come from current_questions and not from the chosen form, so choosing
        // the form is not enough to get its texts into the report.
        app().current_questions = form_for_code(form.toStdString()).questions;
        app().var_first_name.set("Ana");
        app().var_last_name.set("Moreau");
        answer_all("C", "F");
        const QString path = dir_->filePath("report.pdf");
        const QList<PdfPage> pages = save_and_read();

        QCOMPARE(dialogs().messages()[0].text, "PDF saved:\n" + path);
        QCOMPARE(pages.size(), 3);
        for (const PdfPage& page : pages) {
            QCOMPARE(page.width, 612.0);
            QCOMPARE(page.height, 792.0);
            for (const PdfLine& line : page.lines) QVERIFY(line.y >= 60 && line.y <= 752);
        }
        // Starts of lines on page 1 with their expected baselines, in points above the bottom
        // edge. All of them begin at the left margin, x = 40.
        const QList<std::pair<QString, int>> fixed = {{"ORVEL Questionnaire Report", 752},
                                                      {"Publisher: Vantelle", 732},
                                                      {"Patient Information", 706},
                                                      {"Name: Ana Moreau", 688},
                                                      {"Test Configuration", 616},
                                                      {"Global Scores-Frequency of Problems", 550},
                                                      {"Item Responses", 484},
                                                      {"1. ", 466}};
        for (const auto& [start, y] : fixed) {
            const auto [page, line] = find_line(pages, start);
            QVERIFY2(page == 1, qPrintable(start));
            QCOMPARE(line.y, y);
            QCOMPARE(line.x, 40.0);
        }
        QCOMPARE(find_line(pages, "Form: ").second.text, "Form: " + form);
        // Item 13 opens page 2 at the top baseline, and the last line of page 1 is the answer line
        // of item 12, so an item and its answers are not torn apart here.
        QCOMPARE(pages[1].lines[0].text.left(4), QString("13. "));
        QCOMPARE(pages[1].lines[0].y, 752);
        QCOMPARE(pages[0].lines.back().text, QString("Unaided: C Aided: F"));  // item 12
        // The en dash and the item texts' typographic apostrophes print as themselves.
        QVERIFY(find_line(pages, "Benefit (Unaided \u2013 Aided): ").first == 1);
        QVERIFY(all_texts(pages).join(" ").contains("\u2019"));
        QVERIFY(!all_texts(pages).join(" ").contains("?"));
        // Answer lines stand three blanks in from the left edge.
        QVERIFY(find_line(pages, "Unaided: C").second.x > 40.0);
        // Every page: its footer below the margin.
        for (int p = 0; p < 3; ++p) {
            // The footer is read as one line because its parts share a baseline. Its left edge and
            // its right edge are checked separately, since the joined text does not show where the
            // parts stand.
            QCOMPARE(
                texts_of(pages[p].footer),
                QStringList{QString("Moreau, Ana Test Date: 12/20/2026 Page %1 of 3").arg(p + 1)});
            QCOMPARE(pages[p].footer[0].x, 40.0);
            QVERIFY(std::abs(pages[p].footer[0].right - REPORT_RIGHT) < 0.01);
        }
    }

    // The item pages of a report are line for line, place for place, what they
    // were before the Results page and the footers came.
    void item_pages_as_before() {
        SKIP_WITHOUT_READER();
        f_->choose("A", "paged", "both");
        app().var_first_name.set("Ana");
        app().var_last_name.set("Moreau");
        answer_all("C", "F");
        const QList<PdfPage> pages = save_and_read();
        // The file holds the expected lines of the two item pages. QFINDTESTDATA looks it up from
        // the location of the test, so the working directory does not matter.
        const QList<QStringList> before =
            report_fixture_pages(QFINDTESTDATA("../data/report/item_pages_read_back_form_a.txt"));
        QCOMPARE(before.size(), 2);
        QCOMPARE(pages.size(), 3);
        // The first two pages alone are compared; the third is the Results page, which the stored
        // text does not contain. Both text and coordinates have to agree, so a shift by one point
        // fails.
        for (int p = 0; p < 2; ++p) QCOMPARE(placed_texts(pages[p].lines), before[p]);
    }

    // The Results page as a reader sees it, and its chart as a viewer shows it: each
    // patient marker where the chart puts it.
    void results_page() {
        SKIP_WITHOUT_READER();
        f_->choose("A", "paged", "both");
        // Lists shorter than the 18 items: the rest count as unanswered, which the expected line
        // "3 of 18" shows. The scores come from these three answers, and the benefit is their
        // difference, 91.0 - 12.7 = 78.3.
        app().responses_unaided = Answers{"G", "C", "A"};
        app().responses_aided = Answers{"A", "E", "F"};
        const QString path = dir_->filePath("report.pdf");
        const QList<PdfPage> pages = save_and_read();
        QCOMPARE(pages.size(), 3);
        const QStringList texts = texts_of(pages[2].lines);
        const QStringList expected = {"Results",
                                      "Unaided Global: 91.0%",
                                      "Aided Global: 12.7%",
                                      "Global Benefit (Unaided \u2013 Aided): 78.3%",
                                      "Answered items: unaided 3 of 18, aided 3 of 18",
                                      better_than("Unaided", "14.2"),
                                      better_than("Aided", "90.0"),
                                      improvement("95"),
                                      "Scores against the norms"};
        // The lines above the chart are compared in order, and so are the last two below it. The
        // chart's own texts lie between them and are looked up singly.
        QCOMPARE(texts.mid(0, expected.size()), expected);
        QCOMPARE(texts.mid(texts.size() - 2), (QStringList{NOTE, CITATION}));
        // Each row's name and label stand on one baseline.
        for (const char* row : {"Unaided 91.0%: better than 14.2% of users",
                                "Aided 12.7%: better than 90.0% of users",
                                "Benefit 78.3%: better than 95% of users"}) {
            QVERIFY2(texts.contains(row), row);
        }
        // The tolerance of a hundredth of a point allows for rounding in the coordinates that are
        // read back.
        for (const PdfLine& line : pages[2].lines) {
            QVERIFY2(line.x >= 40 - 0.01 && line.right <= REPORT_RIGHT + 0.01,
                     qPrintable(line.text));
        }

#ifdef ORVEL_HAVE_POPPLER
        // The layout is computed again from the same state the save used, which gives the chart's
        // geometry without reading it from the PDF. The state must not change between the save and
        // this call.
        const Report report = lay_out_report(app()._collect_state(), app().current_questions);
        QVERIFY(report.chart.has_value());
        constexpr double scale = 4;
        const QImage image = render_page(path, 2, scale);
        QVERIFY(!image.isNull());
        for (const ChartRow& row : report.chart->chart.rows) {
            // The middle of the marker, a little inside the scale where it stands at an end.
            const ChartSpan place = scale_place(row.marker);
            // The marker's place has two parts: a fraction of the width between the margins and an
            // offset measured in chart lines. For a marker held at an end of the scale, inward
            // moves the sample point towards the middle, so that it hits the marker and not its
            // edge.
            const double x = REPORT_LEFT + place.x * (REPORT_RIGHT - REPORT_LEFT) +
                             place.dx * REPORT_CHART_LINE + inward(row.clamp);
            // Rows are counted downwards from the chart's top in units of one chart line, while
            // the page's y rises, hence the minus. The 0.55 puts the sample near the middle of the
            // row's first line.
            const double y = report.chart->top - (row.top + 0.55) * REPORT_CHART_LINE;
            // The picture's rows run from the top, so y is flipped with the page height before it
            // is scaled to pixels.
            const QColor colour =
                image.pixelColor(qRound(x * scale), qRound((REPORT_PAGE_HEIGHT - y) * scale));
            QVERIFY2(is_marker_colour(colour), qPrintable(colour.name()));
        }
#endif
    }

    void qpdf_and_pdffonts_accept_it() {
        // Needs the writer but not poppler: the outside programs judge the file, so this test also
        // runs where the PDF cannot be read back.
        SKIP_WITHOUT_PDF();
        if (!have_program(QPDF_PROGRAM) || !have_program(PDFFONTS_PROGRAM)) {
            QSKIP("qpdf or pdffonts is not installed");
        }
        f_->choose("A", "all", "both");
        answer_all("A", "G");
        const QString path = save();
        QCOMPARE(dialogs().messages()[0].title, QString("Saved"));

        int code = 0;
        const QString check = run(QPDF_PROGRAM, {"--check", path}, &code);
        QVERIFY2(code == 0, qPrintable(check));
        // The message is required as well as exit code 0, so a run that ended quietly without
        // having checked the file does not pass.
        QVERIFY2(check.contains("No syntax or stream encoding errors"), qPrintable(check));

        // Empty parts are dropped, so the newline at the end of the output does not count as a
        // further font.
        const QStringList fonts =
            run(PDFFONTS_PROGRAM, {path}, &code).split('\n', Qt::SkipEmptyParts);
        QCOMPARE(code, 0);
        QCOMPARE(fonts.size(), 3);  // two heading lines, one font
        // Collapsing the padding makes the columns addressable by word. "Type 1" fills two places,
        // so the encoding is at index 3 and "embedded" at index 4, where "no" is expected:
        // Helvetica is one of the standard fonts a viewer supplies itself.
        const QStringList columns = fonts[2].simplified().split(' ');
        // name, type (two words), encoding, embedded, subset, unicode map, object id
        QCOMPARE(columns.mid(0, 5), (QStringList{"Helvetica", "Type", "1", "WinAnsi", "no"}));
    }

    void scores_as_computed_and_absent() {
        SKIP_WITHOUT_READER();
        f_->choose("A", "paged", "unaided");
        answer_all("D", "");
        const QList<PdfPage> pages = save_and_read();
        // D throughout gives 50.0, printed with its decimal. With no aided answers there is no
        // aided score, and without it no benefit; both print as "None", while the single answers
        // print as "-".
        QCOMPARE(find_line(pages, "Unaided Global:").second.text, QString("Unaided Global: 50.0"));
        QCOMPARE(find_line(pages, "Aided Global:").second.text, QString("Aided Global: None"));
        QCOMPARE(find_line(pages, "Benefit").second.text,
                 QString("Benefit (Unaided \u2013 Aided): None"));
        QCOMPARE(find_line(pages, "Unaided: ").second.text, QString("Unaided: D Aided: -"));
        QCOMPARE(find_line(pages, "Test type:").second.text, QString("Test type: unaided"));
    }

    void stored_scores_printed_as_read() {
        SKIP_WITHOUT_READER();
        // No form chosen: the scoring changes nothing and the stored scores print.
        app().global_unaided = ScoreValue::integer(42);
        // One integer and one real score, to show that each prints in its own form, "42" and
        // "12.5". The benefit stays empty and prints as "None"; it is not worked out as 42 - 12.5
        // = 29.5.
        app().global_aided = ScoreValue::real(12.5);
        app().global_benefit = std::nullopt;
        answer_all("A", "A");
        const QList<PdfPage> pages = save_and_read();
        QCOMPARE(app().global_unaided, StoredScore(ScoreValue::integer(42)));
        QCOMPARE(find_line(pages, "Unaided Global:").second.text, QString("Unaided Global: 42"));
        QCOMPARE(find_line(pages, "Aided Global:").second.text, QString("Aided Global: 12.5"));
        QCOMPARE(find_line(pages, "Benefit").second.text,
                 QString("Benefit (Unaided \u2013 Aided): None"));
        QCOMPARE(find_line(pages, "Form:").second.text, QString("Form:"));
    }

    void form_line_and_items_follow_their_own_sources() {
        SKIP_WITHOUT_READER();
        // The Patient page says B while the items shown last were Form A's.
        f_->choose("B", "paged", "unaided");
        // A single item that belongs to neither form. The form line has to say B all the same, and
        // no line "2. " may appear, which shows that the report does not fetch the items of the
        // form.
        app().current_questions = {"Only item of the list shown last."};
        const QList<PdfPage> pages = save_and_read();
        QCOMPARE(find_line(pages, "Form:").second.text, QString("Form: B"));
        QCOMPARE(find_line(pages, "1. ").second.text,
                 QString("1. Only item of the list shown last."));
        QCOMPARE(find_line(pages, "2. ").first, 0);
    }

    void page_breaks_data() {
        // Item lines (one or two text lines each) from the first item at 466: a
        // one-line item takes 12 + 16, a two-line one 12 + 12 + 16.
        QTest::addColumn<QString>("shape");  // "1" or "2" per item
        QTest::addColumn<QString>("last_text");
        QTest::addColumn<int>("last_y");
        QTest::addColumn<int>("next_page");
        QTest::addColumn<int>("next_y");
        // Seven one-line items take 7 * 28 = 196 and five two-line ones 5 * 40 = 200, so item 13
        // stands at 466 - 396 = 70. Its answer line would fall at 58, below the lowest allowed
        // baseline of 60, and moves to the top of page 2.
        QTest::newRow("a line at 70 leaves 58: the next starts page 2") << "1111111222221"
                                                                        << "13. " << 70 << 2 << 752;
        // Fourteen one-line items take 14 * 28 = 392, so item 15 stands at 466 - 392 = 74 and its
        // answers at 62, just inside. The sixteenth item then opens page 2, which keeps the page
        // count at 3 in both rows.
        QTest::newRow("a line at 74 leaves 62: the next stays on page 1")
            << "1111111111111111"
            << "15. " << 74 << 1 << 62;
    }

    void page_breaks() {
        SKIP_WITHOUT_READER();
        QFETCH(QString, shape);
        QFETCH(QString, last_text);
        QFETCH(int, last_y);
        QFETCH(int, next_page);
        QFETCH(int, next_y);
        ItemTexts items;
        for (int i = 0; i < shape.size(); ++i) {
            // The texts differ by their number only, so find_line can pick an item by its start.
            // Both shapes end the examined stretch with a one-line item, so the line after it is
            // its answer line and not a continuation.
            items.push_back(shape[i] == '1' ? QString("Short item %1.").arg(i + 1).toStdString()
                                            : two_line_item(i + 1).toStdString());
        }
        app().current_questions = items;
        const QList<PdfPage> pages = save_and_read();
        const auto [page, line] = find_line(pages, last_text);
        QCOMPARE(page, 1);
        QCOMPARE(line.y, last_y);
        const auto [after_page, after] = line_after(pages, last_text);
        QVERIFY(after.text.startsWith("Unaided:"));
        QCOMPARE(after_page, next_page);
        QCOMPARE(after.y, next_y);
        QCOMPARE(pages.size(), 3);  // and the Results page
    }

    void long_item_lines() {
        SKIP_WITHOUT_READER();
        // "1. " and 87 characters, some of them two or three bytes long.
        const QString ninety = QString("It\u2019s caf\u00e9 time ") + QString("x").repeated(72);
        // With "2. " this has 91 characters, one too many. The only blank after the number lies
        // between the two runs, so the break has to fall there, leaving 43 characters on the first
        // line and 47 on the second.
        const QString ninety_one = QString("y").repeated(40) + " " + QString("z").repeated(47);
        QCOMPARE(("1. " + ninety).size(), 90);
        QCOMPARE(("2. " + ninety_one).size(), 91);
        app().current_questions = {ninety.toStdString(), ninety_one.toStdString()};
        const QList<PdfPage> pages = save_and_read();
        const QStringList texts = all_texts(pages);
        const int first = texts.indexOf("1. " + ninety);
        // A missing line gives -1. Index 0 is the report's title, so a match is always above 0.
        QVERIFY(first > 0);
        QCOMPARE(texts[first + 1], QString("Unaided: - Aided: -"));
        QCOMPARE(texts[first + 2], "2. " + QString("y").repeated(40));
        QCOMPARE(texts[first + 3], QString("z").repeated(47));
        QCOMPARE(texts[first + 4], QString("Unaided: - Aided: -"));
    }

    // ---- Names in every script ---------------------------------------------------

    void names_in_every_script_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::addColumn<QString>("clinician");
        QTest::addColumn<QString>("font");  // the one font embedded
        // The characters of one row are covered by one font besides Helvetica; the test counts on
        // that when it expects exactly two fonts in the file.
        QTest::newRow("Polish") << "\u0141ukasz"
                                << "Wr\u00f3bel-\u015aci\u015ble\u0144ska"
                                << "Dr. \u017baneta Ko\u0142\u0142\u0105taj"
                                << "DejaVuSans,Book";
        // Omicron and "Ё" are drawn from other glyphs, which are drawn from others.
        QTest::newRow("Greek")
            << "\u0394\u03b7\u03bc\u03ae\u03c4\u03c1\u03b7\u03c2"
            << "\u03a0\u03b1\u03c0\u03b1\u03b4\u03cc\u03c0\u03bf\u03c5"
               "\u03bb\u03bf\u03c2"
            << "Dr. \u03a9\u03bc\u03ad\u03b3\u03b1 \u039c\u03b1\u03c1\u03af\u03b1"
            << "DejaVuSans,Book";
        QTest::newRow("Russian") << "\u0414\u043c\u0438\u0442\u0440\u0438\u0439"
                                 << "\u0418\u0432\u0430\u043d\u043e\u0432"
                                 << "\u0414-\u0440 \u0401\u043b\u043a\u0438\u043d\u0430 "
                                    "\u042e\u043b\u0438\u044f"
                                 << "DejaVuSans,Book";
        // The library draws no string without width, as a lone accent would be.
        QTest::newRow("accents typed apart from their letters") << "Jose\u0301"
                                                                << "Zoe\u0308-Mu\u0308ller"
                                                                << "Dr. Rene\u0301e Ba\u0301tor"
                                                                << "DejaVuSans,Book";
        // Rows for Korean and Chinese also put a blank between the parts of the clinician's name,
        // so the reader's joining of words is tested with these fonts too.
        QTest::newRow("Korean") << "\ubbfc\uc900"
                                << "\uae40"
                                << "\uc774\uc11c\uc5f0 \ubc15\uc9c0\ud6c8"
                                << "NanumGothic";
        QTest::newRow("Chinese") << "\u5c0f\u660e"
                                 << "\u738b"
                                 << "\u674e\u533b\u751f \u5f20\u4f1f"
                                 << "DroidSansFallback";
    }

    // Each name prints as typed, in the report and in every footer: a reader gets the
    // same characters back, every glyph is drawn, and only the glyphs used are embedded.
    void names_in_every_script() {
        SKIP_WITHOUT_READER();
        SKIP_WITHOUT_FONTS();
        QFETCH(QString, first);
        QFETCH(QString, last);
        QFETCH(QString, clinician);
        QFETCH(QString, font);
        f_->choose("A", "paged", "both");
        app().var_first_name.set(first);
        app().var_last_name.set(last);
        app().var_clinician.set(clinician);
        // The same path that save_and_read uses by default; the outside programs below open the
        // file it wrote.
        const QString path = dir_->filePath("report.pdf");
        const QList<PdfPage> pages = save_and_read();

        QCOMPARE(pages.size(), 3);
        QCOMPARE(find_line(pages, "Name:").second.text, "Name: " + first + " " + last);
        QCOMPARE(find_line(pages, "Clinician:").second.text, "Clinician: " + clinician);
        for (int p = 0; p < 3; ++p) {
            // Last and first name are put in by one call of arg, so a percent sign in the last
            // name could not be taken for the place of the first.
            QCOMPARE(texts_of(pages[p].footer),
                     QStringList{QString("%1, %2 Test Date: 12/20/2026 Page %3 of 3")
                                     .arg(last, first)
                                     .arg(p + 1)});
            for (const PdfLine& line : pages[p].lines) {
                QVERIFY2(line.right <= REPORT_RIGHT + 0.01, qPrintable(line.text));
            }
        }
        QVERIFY(find_line(pages, "Name:").second.x == 40.0);

        int code = 0;
        if (have_program(PDFTOTEXT_PROGRAM)) {
            // The "-" makes pdftotext write to standard output. Its complaints go to standard
            // error, which run appends, so the check for "Warning" and "Error" covers them.
            const QString text = run(PDFTOTEXT_PROGRAM, {path, "-"}, &code);
            QCOMPARE(code, 0);
            QVERIFY2(!text.contains("Warning") && !text.contains("Error"), qPrintable(text));
            const QStringList lines = text.split('\n');
            QVERIFY(lines.contains("Name: " + first + " " + last));
            QVERIFY(lines.contains("Clinician: " + clinician));
            // One line per footer on three pages. The "Name:" line puts the first name before the
            // last and without a comma, so it is not counted.
            QCOMPARE(lines.filter(last + ", " + first).size(), 3);
        }
        if (have_program(PDFFONTS_PROGRAM)) {
            const QStringList fonts =
                run(PDFFONTS_PROGRAM, {path}, &code).split('\n', Qt::SkipEmptyParts);
            QCOMPARE(code, 0);
            QCOMPARE(fonts.size(), 4);  // two heading lines, Helvetica and the embedded one
            QVERIFY2(fonts[2].startsWith("Helvetica "), qPrintable(fonts[2]));
            // name, type (two or three words), encoding, embedded, subset, unicode map
            const QStringList columns = fonts[3].simplified().split(' ');
            // An embedded subset is listed with a prefix and a plus sign before the font's name,
            // so only the end of the column is compared.
            QVERIFY2(columns[0].endsWith("+" + font), qPrintable(fonts[3]));
            // Counted from the end because the font type can take two or three words. The last two
            // words are the object's number and generation; the three before them are embedded,
            // subset and unicode map.
            QVERIFY2(columns.mid(columns.size() - 5, 3) == (QStringList{"yes", "yes", "yes"}),
                     qPrintable(fonts[3]));
        }
        if (have_program(QPDF_PROGRAM)) {
            const QString check = run(QPDF_PROGRAM, {"--check", path}, &code);
            QVERIFY2(code == 0 && check.contains("No syntax or stream encoding errors"),
                     qPrintable(check));
        }
        // The glyphs used, with their widths and map: some 50 to 60 KB, where whole
        // tables would take 90 KB and more, and a whole font megabytes.
        QVERIFY2(QFileInfo(path).size() < 80 * 1024,
                 qPrintable(QString::number(QFileInfo(path).size())));
#ifdef ORVEL_HAVE_POPPLER
        QVERIFY(every_character_inked(path, 0));
#endif
    }

    // What no installed font can draw, and the scripts whose letters must be joined or
    // run from right to left, print as the replacement character: visibly, one for
    // each character, and a reader gets U+FFFD back.
    void characters_no_font_draws_are_replaced_visibly() {
        SKIP_WITHOUT_READER();
        SKIP_WITHOUT_FONTS();
        app().var_first_name.set("Zo\u00eb");
        // Expected replacements follow code points: the emoji is one, although it takes two units
        // in UTF-16, and the Hebrew word gives four. The Vietnamese letter is in the font and must
        // stay as typed.
        app().var_last_name.set("Nguy\u1ec5n \U0001F600 \u05e9\u05dc\u05d5\u05dd");
        // An Arabic word of four letters and a Devanagari one of two letters, each with a vowel
        // sign. The signs are characters of their own, so both words give four replacements.
        app().var_clinician.set("Dr. \u0645\u0631\u064a\u0645 \u0928\u093e\u0930\u093e");
        const QString path = dir_->filePath("report.pdf");
        const QList<PdfPage> pages = save_and_read();
        const QString r = QString(QChar(0xFFFD));
        QCOMPARE(find_line(pages, "Name:").second.text,
                 "Name: Zo\u00eb Nguy\u1ec5n " + r + " " + r.repeated(4));
        QCOMPARE(find_line(pages, "Clinician:").second.text,
                 "Clinician: Dr. " + r.repeated(4) + " " + r.repeated(4));
#ifdef ORVEL_HAVE_POPPLER
        // Besides the kept letters this checks that the replacement character itself is drawn,
        // since an invisible one would hide the loss from the person reading the page.
        QVERIFY(every_character_inked(path, 0));
#endif
    }

    // A name longer than the PDF library draws in one string (65,535 bytes), from an
    // opened file: the report is written, and every line stays inside the page.
    void long_values_from_an_opened_file_stay_inside_the_page() {
        SKIP_WITHOUT_READER();
        SessionRecord record;
        // 70,000 letters without a blank are above the limit of 65,535 bytes and offer no place to
        // break between words, so the name has to be divided within itself. The clinician's 2,004
        // characters can wrap at blanks.
        record.patient.first_name = std::string(70000, 'M');
        record.patient.last_name = "Ng";
        record.patient.clinician = "Dr. " + QString("Osei-Lind ").repeated(200).toStdString();
        const QString file = dir_->filePath("long.ORV");
        write_bytes(file, QByteArray::fromStdString(session_text(record)));
        // The values come in by opening a file, the way such lengths can reach the report. The
        // next line makes sure that the name was not shortened on the way, or the rest would prove
        // nothing.
        open_session(*f_, file);
        QCOMPARE(app().var_first_name.get().size(), 70000);
        // Opening may have recorded boxes of its own, and save_and_read accepts only a single one.
        dialogs().clear();

        const QList<PdfPage> pages = save_and_read();
        QVERIFY(!pages.isEmpty());
        qsizetype letters = 0;
        for (const PdfPage& page : pages) {
            for (const PdfLine& line : page.lines) {
                QVERIFY2(line.right <= REPORT_RIGHT + 0.01, qPrintable(line.text.left(40)));
                QVERIFY(line.y >= 60 && line.y <= 752);
                // Counting the letter over all body lines shows that none was lost or doubled at a
                // line or page break. It works because no other body text contains a capital M;
                // footers are left out since they repeat the name.
                letters += line.text.count('M');
            }
            // The footer cuts the name short (the file holds no test date).
            QCOMPARE(page.footer.size(), 1);
            QVERIFY(page.footer[0].text.startsWith("Ng, MMM"));
            // The cut name ends in three dots, and the page number follows directly.
            QVERIFY2(page.footer[0].text.contains("M... Page "), qPrintable(page.footer[0].text));
            QVERIFY(page.footer[0].right <= REPORT_RIGHT + 0.01);
        }
        QCOMPARE(letters, 70000);
        QCOMPARE(find_line(pages, "Name: MMM").first, 1);
        // The name alone fills more than the first page, so everything after it, down to the last
        // item, has to appear on later pages.
        QVERIFY(find_line(pages, "Clinician: Dr. Osei-Lind").first > 1);
        QVERIFY(find_line(pages, "18. ").first > 1);
    }

    // ---- Failures ----------------------------------------------------------------

    void unwritable_path_is_an_error() {
        SKIP_WITHOUT_PDF();
        f_->choose("A", "paged", "unaided");
        answer_all("D", "");
        // The folders in this path do not exist, so the file cannot be created.
        const QString path = dir_->filePath("missing/folder/report.pdf");
        dialogs().next_path(path);
        app().save_as_pdf();

        const QList<DialogCall> boxes = dialogs().messages();
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].kind, QString("error"));
        QCOMPARE(boxes[0].title, QString("Error"));
        QVERIFY(boxes[0].text.startsWith("Could not save PDF:\n"));
        // There has to be something after the fixed beginning, the reason for the failure, whose
        // wording is left open here.
        QVERIFY(boxes[0].text.size() > QString("Could not save PDF:\n").size());
        QVERIFY(!QFile::exists(path));
        // The scoring before the write stands.
        QCOMPARE(app().global_unaided, StoredScore(ScoreValue::real(50.0)));
    }

    // Answers chosen on the all-items page, the Results tab not entered since,
    // appear in the report.
    void all_items_answers_not_yet_copied_are_reported() {
        SKIP_WITHOUT_READER();
        f_->choose("A", "all", "both");
        // The answers are set on the items page and the Results tab is not entered before saving,
        // so the report cannot depend on that tab having been visited.
        f_->select_tab(Tab::items);
        // The first and the last item, to cover both ends of the list; the items between stay
        // unanswered and print as "-".
        for (int item : {0, 17}) {
            app().all_unaided_vars[static_cast<std::size_t>(item)]->set("C");
            app().all_aided_vars[static_cast<std::size_t>(item)]->set("F");
        }
        QCOMPARE(app().responses_unaided[0], std::string("C"));  // stored at once
        QList<PdfPage> pages = save_and_read();
        QCOMPARE(pages.size(), 3);
        pages.removeLast();  // the Results page has its own "Unaided: ..." sentence
        QStringList answer_lines;
        for (const QString& text : all_texts(pages)) {
            if (text.startsWith("Unaided: ")) answer_lines << text;
        }
        QCOMPARE(answer_lines.size(), 18);
        QCOMPARE(answer_lines[0], QString("Unaided: C Aided: F"));
        QCOMPARE(answer_lines[1], QString("Unaided: - Aided: -"));
        QCOMPARE(answer_lines[17], QString("Unaided: C Aided: F"));
        QCOMPARE(app().responses_unaided[17], std::string("C"));
        QCOMPARE(app().responses_aided[17], std::string("F"));
        QVERIFY(app().global_unaided.has_value());
    }

    // A write that fails part of the way (a full disk) leaves the earlier report
    // byte for byte as it was, and says so.
    void failed_write_leaves_the_earlier_report() {
        SKIP_WITHOUT_PDF();
        const QString path = dir_->filePath("report.pdf");
        const QByteArray earlier(2000, 'e');
        {
            // The block closes the file, and so writes its bytes out, before the save looks at it.
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write(earlier);
        }
        f_->choose("A", "paged", "both");
        answer_all("B", "E");
        dialogs().next_path(path);
        // Queued apart from the path: the file exists, so the save asks whether to replace it
        // before it writes.
        dialogs().next_choice("Yes");  // replace it
        {
            // The limit equals the earlier file's 2,000 bytes, which the new report exceeds, so
            // writing starts and then fails. The block keeps the limit to the save alone; the
            // checks below run without it.
            FileSizeLimit limit(static_cast<rlim_t>(earlier.size()));
            QVERIFY(limit.ok());
            app().save_as_pdf();
        }
        const QList<DialogCall> boxes = dialogs().messages();
        QCOMPARE(boxes.size(), 2);
        QCOMPARE(boxes[0].text, QString("report.pdf already exists.\nDo you want to replace it?"));
        QCOMPARE(boxes[1].title, QString("Error"));
        // The second line is the system's own text for a file over the size limit, so this also
        // checks that the cause of the failure reaches the user.
        QCOMPARE(boxes[1].text, QString("Could not save PDF:\nFile too large"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), earlier);
        // Hidden files are listed too, so a partly written temporary file under a dotted name
        // would be noticed.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"report.pdf"});
    }

    void replaces_an_existing_file_whole() {
        SKIP_WITHOUT_PDF();
        const QString path = dir_->filePath("report.pdf");
        {
            QFile old(path);
            QVERIFY(old.open(QIODevice::WriteOnly));
            // At 100,000 bytes this is larger than even the reports with an embedded font, which
            // names_in_every_script holds under 80 KB. Writing over it without cutting it off
            // would leave a tail of o's, which the checks below look for.
            old.write(QByteArray(100000, 'o'));
        }
        dialogs().next_choice("Yes");  // replace it
        save();
        // Box 0 is the question about replacing the file, so the result is in box 1.
        QCOMPARE(dialogs().messages()[1].title, QString("Saved"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        QVERIFY(bytes.startsWith("%PDF-"));
        // Trimmed because a line end may follow the end marker. Together with the start "%PDF-"
        // this shows that the file is one complete document.
        QVERIFY(bytes.trimmed().endsWith("%%EOF"));
        QVERIFY(!bytes.contains("ooooo"));
        // Nothing is left beside it.
        QCOMPARE(QDir(dir_->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{"report.pdf"});
    }
};

// Supplies the application object that the widgets need and runs the private slots: initTestCase
// once, then init and cleanup around each test and each of its data rows.
QTEST_MAIN(PdfReportTest)
#include "test_pdf_report.moc"
