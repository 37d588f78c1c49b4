// The Results page: its build, the six lines after each computation, and where
// the citation note stands.
#include <QAccessible>
#include <QCoreApplication>
#include <QImage>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QtTest>

#include <vector>

#include "core/questionnaire/constants.h"
#include "core/questionnaire/item_bank.h"
#include "gui/pages/norms_chart_view.h"
#include "support/app_fixture.h"
#include "support/chart_helpers.h"
#include "support/expected_results_texts.h"
#include "support/logo_in_working_directory.h"

using namespace orvel;
using namespace orvel::testing;

// Drives the real application through a fixture and checks what its Results page shows. Tests
// write answers and choices straight into the application object, then enter the Results tab,
// because entering it is what starts a computation; texts, visibility and geometry are read
// afterwards. Small helpers build answer arrays with known means, let layouts finish and convert
// widget positions to the coordinates of the results card. Two prepared sessions, one with a
// worked example and one with a chosen window size, spare the tests that setup. Setting answers
// after entering has no effect on the page until it is entered again.
Q_DECLARE_METATYPE(orvel::Answers)
Q_DECLARE_METATYPE(QList<QSize>)

namespace {

// An answer array whose counted items have exactly these item scores, in the
// given form: each score goes to the next item that counts, with the letter that
// gives it there (reversed or not).
Answers answers_scoring(std::initializer_list<int> scores, const QString& form = "A") {
    // The score tables and the sets of reversed and excluded items are looked up by zero-based
    // index, so the first item is 0 here. The caller must pass no more scores than the form has
    // counted items, since the index is not checked against 18.
    const Form sets = form_for_code(form.toStdString());
    // Items that get no score stay blank and so do not enter the mean: five scores give a mean
    // over five items, not over 18.
    Answers answers(18, "");
    std::size_t index = 0;
    for (const int score : scores) {
        while (sets.global_exclude.count(static_cast<int>(index)) != 0) ++index;
        // Form A reverses its first item, so a score of 1 becomes the letter A there, while on an
        // item scored normally the letter A gives 99.
        const auto& values =
            sets.reversed.count(static_cast<int>(index)) != 0 ? SCORES_REVERSED : SCORES_NORMAL;
        // A score that is not in the table matches nothing and leaves the item blank, which would
        // change the mean without an error. Pass only scores that a letter can give.
        for (std::size_t p = 0; p < values.size(); ++p) {
            if (values[p] == score) answers[index] = std::string(LETTERS[p]);
        }
        // Steps past the item just filled; without it the next score would overwrite the same
        // answer.
        ++index;
    }
    return answers;
}

// Places raw letters from the first item on, with no regard to reversed or excluded items, so the
// same letters can give different scores in different forms. Strings that are not valid answers go
// in unchanged, which the count test uses.
Answers first_items(std::initializer_list<const char*> letters) {
    Answers answers(18, "");
    std::size_t i = 0;
    for (const char* letter : letters) answers[i++] = letter;
    return answers;
}

// Lets every pending layout run, so that geometries are final.
void settle() {
    // One layout pass can post another request, for instance when a wrapped label changes height
    // and its parent must be laid out again. Several rounds let such chains run out; a single pass
    // could leave positions that still move.
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
}

// Reads what a screen reader would be told. A widget without an accessible interface gives an
// empty string instead of a crash.
QString spoken(QWidget* widget, QAccessible::Text kind) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(kind) : QString();
}

// Where the view paints the middle of a row's marker, in its own pixels.
QPoint marker_centre(const NormsChartView* chart, const ChartRow& row) {
    // Chart shapes carry x as a fraction of the width plus an offset in text lines, and y in text
    // lines, so both must be turned into pixels with the view's present size.
    const NormsChart& c = chart->chart();
    // When the view is lower than the chart needs, lines shrink to fit. With a chart of 20 lines
    // in a view 300 pixels high, a line is 15 pixels even if the font asks for 18.
    const double line = std::min(chart->line_height(), chart->height() / c.height);
    for (const ChartShape& shape : c.shapes) {
        const auto* fill = std::get_if<ChartFill>(&shape);
        // Fills without an outline are not markers and are passed over; otherwise another filled
        // shape lying in the row could be taken for the patient's marker.
        if (fill == nullptr || fill->outline <= 0) continue;
        double x = 0;
        double y = 0;
        // The centre is the mean of the corner points, so the marker's exact shape need not be
        // known here.
        for (const ChartPoint& p : fill->points) {
            x += p.x * chart->width() + p.dx * line;
            y += p.y * line;
        }
        x /= static_cast<double>(fill->points.size());
        y /= static_cast<double>(fill->points.size());
        // A row is taken to span two lines from its top. The upper limit is exclusive, so a marker
        // on the border belongs to the row below.
        if (y >= row.top * line && y < (row.top + 2) * line) return QPoint(qRound(x), qRound(y));
    }
    // No marker found. The point lies outside the view, so the caller's check that the view
    // contains the centre fails.
    return {-1, -1};
}

// Reads the Results page of one fixture. It keeps a reference to the fixture and owns nothing, so
// the fixture must outlive it. Labels are fetched from the application at each call.
class Page {
public:
    explicit Page(AppFixture& f) : f_(f) {}

    // The order is fixed: three value lines, then three interpretation lines, each as unaided,
    // aided, benefit. Expected text lists, indices such as 1 and 5 in the tests, and the block
    // arithmetic in verify_order depend on it.
    QList<QLabel*> lines() const {
        OrvelApp& app = f_.app();
        return {app.lbl_unaided_val,    app.lbl_aided_val,    app.lbl_benefit_val,
                app.lbl_unaided_interp, app.lbl_aided_interp, app.lbl_benefit_interp};
    }

    QStringList texts() const {
        QStringList result;
        for (const QLabel* line : lines()) result << line->text();
        return result;
    }

    // Enters the Results tab as a user would, from another tab.
    void enter() {
        // Choosing the tab that is already shown would be no change, and no computation would
        // follow. Going to the Patient tab first makes this a real entry, so it can be called
        // repeatedly after changing answers.
        if (f_.current_tab() == Tab::results) f_.select_tab(Tab::patient);
        f_.select_tab(Tab::results);
        // Texts that appear or vanish on entry change the layout, so positions are read only after
        // it has settled.
        settle();
    }

    // Positions are relative to the card, so widgets with different parents can be compared
    // directly.
    int top(const QWidget* widget) const { return widget->mapTo(card(), QPoint(0, 0)).y(); }
    // The bottom is the first pixel below the widget: top 10 and height 20 give 30. Two widgets
    // that touch therefore compare as equal, which the checks allow. QRect::bottom() would give
    // 29, so comparisons with a QRect add 1.
    int bottom(const QWidget* widget) const { return top(widget) + widget->height(); }
    int left(const QWidget* widget) const { return widget->mapTo(card(), QPoint(0, 0)).x(); }
    int right(const QWidget* widget) const { return left(widget) + widget->width(); }
    QWidget* card() const { return f_.app().results_card; }
    // The part of the card inside its border, where the rows lie.
    QRect inner() const { return card()->layout()->contentsRect(); }

    // The shown lines of each block read unaided, aided, benefit from the top.
    void verify_order() const {
        // Hidden lines are skipped because their old geometry means nothing. The two blocks are
        // checked separately, since the lower limit starts afresh for each; that one block stands
        // below the other is checked elsewhere.
        const QList<QLabel*> all = lines();
        for (int block = 0; block < 2; ++block) {
            int last_bottom = -1;
            for (int i = 0; i < 3; ++i) {
                const QLabel* line = all[block * 3 + i];
                if (!line->isVisible()) continue;
                QVERIFY2(top(line) >= last_bottom, qPrintable(line->objectName()));
                last_bottom = bottom(line);
            }
        }
    }

private:
    AppFixture& f_;
};

// The complete example: a session in Form A, one item per page, test type "both",
// the first three items of each column answered (unaided 91.0%, aided 12.7%), and
// the Results tab entered.
class CompleteExample {
public:
    // In Form A the first item is reversed, so G, C, A score 99, 75 and 99: 273 / 3 = 91.0.
    static Answers unaided() { return first_items({"G", "C", "A"}); }
    // A, E, F score 1, 25 and 12: 38 / 3 = 12.67, shown as 12.7. The benefit is taken from the
    // unrounded values, 91.0 - 12.67 = 78.33.
    static Answers aided() { return first_items({"A", "E", "F"}); }

    CompleteExample() {
        // Choices and answers must be in place before the page is entered, because the entry
        // computes from them.
        f.choose("A", "paged", "both");
        app.responses_unaided = unaided();
        app.responses_aided = aided();
        page.enter();
    }

    // The order of these members matters: the page and the application reference are both
    // initialised from the fixture, so it must be declared first. They are also ready before the
    // constructor body uses them.
    AppFixture f;
    Page page{f};
    OrvelApp& app{f.app()};
};

// The Results tab of a session with both columns answered, in a window of this
// size with the fonts it sets, and a logo of this height above the page (none for 0).
class ShownResults {
public:
    ShownResults(QSize window, const QString& test_type, int logo_height = 0)
        : logo_(QSize(120, logo_height)), test_type_(test_type), page_(f_) {
        // The logo must be in the working directory before the fixture starts the application,
        // which is why it comes first among the members and is already there at this point.
        OrvelApp& app = f_.app();
        f_.root().resize(window);
        // Sets the fonts for the new size at once, so the page is measured with the fonts that
        // belong to this window.
        app._apply_resize();
        // A window held larger by its minimum size would make the case test another size than its
        // name says.
        QCOMPARE(f_.root().size(), window);
        f_.choose("A", "paged", test_type);
        app.responses_unaided = Answers(18, "B");
        app.responses_aided = Answers(18, "E");
        page_.enter();
        settle();
    }

    OrvelApp& app() { return f_.app(); }

    // Every shown block stands below the one before, inside the card.
    void verify_nothing_overlaps() {
        OrvelApp& app = f_.app();
        // Listed from top to bottom as they should stand. The button row is represented by one of
        // its buttons. A widget that cannot be found gives a null entry, which is removed below
        // and then shows up in the count.
        QList<QWidget*> column = {page_.card()->findChild<QWidget*>("logo_label"),
                                  f_.find<QWidget>("results_title"),
                                  app.lbl_unaided_val,
                                  app.lbl_aided_val,
                                  app.lbl_benefit_val,
                                  app.lbl_answered,
                                  app.lbl_unaided_interp,
                                  app.lbl_aided_interp,
                                  app.lbl_benefit_interp,
                                  app.results_chart,
                                  f_.find<QWidget>("citation_note"),
                                  f_.find<QWidget>("btn_save_pdf")};
        // Must be read before the list is filtered, since afterwards the first entry may be the
        // title.
        const bool logo = column.first() != nullptr;
        column.removeIf([](QWidget* w) { return w == nullptr || !w->isVisible(); });
        // Without a logo, "both" shows 11 blocks; "unaided" lacks the two aided and two benefit
        // lines, which leaves 7. The count keeps a block that is wrongly hidden or missing from
        // slipping through the position checks.
        QCOMPARE(column.size(), (test_type_ == "both" ? 11 : 7) + (logo ? 1 : 0));
        const QRect inner = page_.inner();
        // Starting at the inner top also requires the first block to stay clear of the card's
        // border.
        int last_bottom = inner.top();
        for (QWidget* widget : column) {
            const QString what = QString("%1 at %2..%3, above it %4")
                                     .arg(widget->objectName())
                                     .arg(page_.top(widget))
                                     .arg(page_.bottom(widget))
                                     .arg(last_bottom);
            QVERIFY2(page_.top(widget) >= last_bottom, qPrintable(what));
            // QRect::right() is the last pixel inside, while Page::right() is one past it. An
            // inner area from 10 with width 100 has right() 109, and a widget filling it ends at
            // 110.
            QVERIFY2(page_.left(widget) >= inner.left() && page_.right(widget) <= inner.right() + 1,
                     qPrintable(what));
            last_bottom = page_.bottom(widget);
        }
        // The last block must end inside the card too; a page too tall for its window would
        // otherwise pass with blocks that run out at the bottom.
        QVERIFY(last_bottom <= inner.bottom() + 1);
        const NormsChartView* chart = app.results_chart;
        // The chart fills the width apart from 20 pixels on either side.
        QCOMPARE(page_.left(chart), inner.left() + 20);
        QCOMPARE(page_.right(chart), inner.right() + 1 - 20);
    }

private:
    LogoInWorkingDirectory logo_;  // before the application object, which loads it
    AppFixture f_;
    QString test_type_;
    Page page_;
};

}  // namespace

// Qt Test runs the private slots as tests and feeds a slot from the one with the same name plus
// "_data". Tests build their own fixture, so no answer, font size or text passes from one to the
// next.
class ResultsPageTest : public QObject {
    Q_OBJECT

private slots:
    // No form is chosen, so entering the page computes nothing and the texts set when it was built
    // must still stand. All six lines are visible at this stage, whatever is hidden later.
    void built_with_initial_texts() {
        AppFixture f;
        Page page(f);
        f.select_tab(Tab::results);
        settle();
        QCOMPARE(page.texts(), INITIAL_RESULTS);
        for (const QLabel* line : page.lines()) QVERIFY(line->isVisible());
        page.verify_order();
        auto* title = f.find<QLabel>("results_title");
        QVERIFY(title != nullptr);
        QCOMPARE(title->text(), QString("Global Score-Frequency of Problems"));
        QVERIFY(page.bottom(title) <= page.top(f.app().lbl_unaided_val));
        QVERIFY(page.bottom(f.app().lbl_benefit_val) <= page.top(f.app().lbl_unaided_interp));
    }

    void buttons_read_left_to_right_at_the_right_edge() {
        AppFixture f;
        Page page(f);
        f.select_tab(Tab::results);
        settle();
        const QStringList names = {"btn_save_as", "btn_save", "btn_save_pdf"};
        const QStringList texts = {"Save As...", "Save", "Save as PDF..."};
        // Buttons must begin strictly to the right of the previous one's end, so both a wrong
        // order and touching buttons fail.
        int last_right = 0;
        for (int i = 0; i < 3; ++i) {
            auto* button = f.find<QPushButton>(names[i]);
            QVERIFY(button != nullptr);
            QCOMPARE(button->text(), texts[i]);
            QVERIFY(page.left(button) > last_right);
            QVERIFY(button->styleSheet().isEmpty());  // the theme's own button look
            last_right = page.right(button);
            QVERIFY(page.top(button) > page.bottom(f.find<QWidget>("citation_note")));
        }
        // 20 pixels of row margin and 5 beside the last button.
        QCOMPARE(last_right, page.inner().right() + 1 - 20 - 5);
    }

    void fonts_follow_the_named_fonts_but_not_the_note() {
        AppFixture f;
        OrvelApp& app = f.app();
        auto* note = f.find<QLabel>("citation_note");
        QVERIFY(note != nullptr);
        // The note's font is fixed. It is compared before and again after the named fonts change,
        // so a note bound to one of them would be noticed.
        QCOMPARE(note->font().family(), QString("Arial"));
        QCOMPARE(note->font().pointSize(), 9);
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor("#666666"));  // readable grey
        const QStringList note_lines = note->text().split('\n');
        QCOMPARE(note_lines.size(), 2);
        QCOMPARE(note_lines[0], NOTE);
        QCOMPARE(note_lines[1], CITATION);

        // Value lines follow the label font, sentences the small font and the heading the title
        // font. Three different sizes make a label bound to the wrong font fail.
        app.font_label.set_size(20);
        app.font_small.set_size(15);
        app.font_title.set_size(25);
        QCOMPARE(app.lbl_benefit_val->font().pointSize(), 20);
        QCOMPARE(app.lbl_aided_interp->font().pointSize(), 15);
        QCOMPARE(f.find<QLabel>("results_title")->font().pointSize(), 25);
        QCOMPARE(note->font().pointSize(), 9);
    }

    // An expected text is matched to its label by position, in the order of Page::lines().
    // Percentages are the mean over answered items.
    void worked_rows_data() {
        QTest::addColumn<Answers>("unaided");
        QTest::addColumn<Answers>("aided");
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<QStringList>("lines");  // empty: hidden, keeping its text

        // (1 + 12 + 12 + 50 + 75) / 5 = 30.0. The aided column is fully answered, yet its lines
        // stay hidden because the test type is unaided.
        QTest::newRow("30.0 gives 95")
            << answers_scoring({1, 12, 12, 50, 75}) << Answers(18, "A") << "unaided"
            << QStringList{"Unaided Global: 30.0%", "", "", better_than("Unaided", "95"), "", ""};
        // (99 + 99 + 12) / 3 = 70.0.
        QTest::newRow("70.0 gives 50.0")
            << answers_scoring({99, 99, 12}) << Answers(18, "") << "unaided"
            << QStringList{"Unaided Global: 70.0%", "", "", better_than("Unaided", "50.0"), "", ""};
        // (75 + 50 + 1) / 3 = 42.0.
        QTest::newRow("42.0 gives 91.2")
            << answers_scoring({75, 50, 1}) << Answers(18, "") << "unaided"
            << QStringList{"Unaided Global: 42.0%", "", "", better_than("Unaided", "91.2"), "", ""};
        QTest::newRow("complete example")
            << CompleteExample::unaided() << CompleteExample::aided() << "both"
            << QStringList{"Unaided Global: 91.0%",
                           "Aided Global: 12.7%",
                           "Global Benefit (Unaided " + DASH + " Aided): 78.3%",
                           better_than("Unaided", "14.2"),
                           better_than("Aided", "90.0"),
                           improvement("95")};
        // 139 / 4 = 34.75 and 174 / 5 = 34.8 look alike once rounded, but their difference of
        // -0.05 keeps its sign and reads "-0.0%". The benefit must therefore come from the
        // unrounded means; from the rounded ones it would be a plain zero.
        QTest::newRow("34.75 and 34.8")
            << answers_scoring({87, 50, 1, 1}) << answers_scoring({99, 50, 12, 12, 1}) << "both"
            << QStringList{"Unaided Global: 34.8%",
                           "Aided Global: 34.8%",
                           "Global Benefit (Unaided " + DASH + " Aided): -0.0%",
                           better_than("Unaided", "95"),
                           better_than("Aided", "46.6"),
                           improvement("8.5")};
        // 150 / 5 = 30.0 and 200 / 5 = 40.0. More problems with the aid than without give a
        // negative benefit, which still gets a percentile.
        QTest::newRow("benefit -10.0 gives 5")
            << answers_scoring({1, 12, 12, 50, 75}) << answers_scoring({99, 50, 25, 25, 1})
            << "both"
            << QStringList{"Unaided Global: 30.0%",
                           "Aided Global: 40.0%",
                           "Global Benefit (Unaided " + DASH + " Aided): -10.0%",
                           better_than("Unaided", "95"),
                           better_than("Aided", "36.9"),
                           improvement("5")};
        // An empty column has no mean, so it is shown with a dash and not as 0%. The benefit needs
        // both scores and goes missing with it.
        QTest::newRow("no aided answer")
            << answers_scoring({99, 99, 12}) << Answers(18, "") << "both"
            << QStringList{"Unaided Global: 70.0%",
                           "Aided Global: " + DASH + " (incomplete responses)",
                           "Global Benefit (Unaided " + DASH + " Aided): " + DASH,
                           better_than("Unaided", "50.0"),
                           NO_AIDED,
                           NO_BENEFIT};
        // The mirror case: (25 + 25) / 2 = 25.0 is reported although the unaided score is missing.
        // One missing column does not suppress the other.
        QTest::newRow("aided answers only")
            << Answers(18, "") << answers_scoring({25, 25}) << "both"
            << QStringList{"Unaided Global: " + DASH + " (incomplete responses)",
                           "Aided Global: 25.0%",
                           "Global Benefit (Unaided " + DASH + " Aided): " + DASH,
                           NO_UNAIDED,
                           better_than("Aided", "66.9"),
                           NO_BENEFIT};
        // Without a test type the page shows the same lines as for unaided. The filled aided
        // column must not bring its lines back.
        QTest::newRow("no test type")
            << Answers(18, "") << Answers(18, "A") << ""
            << QStringList{"Unaided Global: " + DASH + " (incomplete responses)",
                           "",
                           "",
                           NO_UNAIDED,
                           "",
                           ""};
    }

    void worked_rows() {
        QFETCH(Answers, unaided);
        QFETCH(Answers, aided);
        QFETCH(QString, test_type);
        QFETCH(QStringList, lines);
        AppFixture f;
        Page page(f);
        f.choose("A", "paged", test_type);
        f.app().responses_unaided = unaided;
        f.app().responses_aided = aided;
        page.enter();

        const QList<QLabel*> labels = page.lines();
        for (int i = 0; i < 6; ++i) {
            // An empty expected text means that the line is hidden. The fixture is new and has
            // computed nothing before, so the text kept by a hidden line is the initial one.
            const bool shown = !lines[i].isEmpty();
            QCOMPARE(labels[i]->isVisible(), shown);
            // A hidden line keeps the text it had.
            QCOMPARE(labels[i]->text(), shown ? lines[i] : INITIAL_RESULTS[i]);
        }
        page.verify_order();
    }

    void lines_come_back_in_order_when_the_test_type_returns_to_both() {
        CompleteExample session;
        OrvelApp& app = session.app;
        Page& page = session.page;
        // Taken before the test type changes, to show later that hidden lines were left alone and
        // not cleared.
        const QStringList both_texts = page.texts();

        app.var_test_type.set("unaided");
        // The new unaided mean is 210 / 3 = 70.0, so the visible sentence must change while the
        // hidden ones keep the texts of the first computation.
        app.responses_unaided = answers_scoring({99, 99, 12});
        page.enter();
        QVERIFY(!app.lbl_aided_val->isVisible() && !app.lbl_benefit_val->isVisible());
        QVERIFY(!app.lbl_aided_interp->isVisible() && !app.lbl_benefit_interp->isVisible());
        QCOMPARE(app.lbl_aided_val->text(), both_texts[1]);
        QCOMPARE(app.lbl_benefit_interp->text(), both_texts[5]);
        QCOMPARE(app.lbl_unaided_interp->text(), better_than("Unaided", "50.0"));
        // The hidden lines take no room: the count of answered items follows the
        // unaided value line, and the next block starts right below it.
        QVERIFY(page.top(app.lbl_answered) - page.bottom(app.lbl_unaided_val) <= 6);
        // The small allowances cover spacing. Two hidden lines that still held their place would
        // leave a clearly larger gap.
        QVERIFY(page.top(app.lbl_unaided_interp) - page.bottom(app.lbl_answered) <= 20);

        app.var_test_type.set("both");
        page.enter();
        for (const QLabel* line : page.lines()) QVERIFY(line->isVisible());
        QCOMPARE(app.lbl_aided_val->text(), QString("Aided Global: 12.7%"));
        // The aided answers were not touched, so the benefit is 70.0 - 12.67 = 57.33. The old
        // 78.3% would mean that the line had come back without being computed again.
        QCOMPARE(app.lbl_benefit_val->text(), "Global Benefit (Unaided " + DASH + " Aided): 57.3%");
        page.verify_order();
    }

    // An interpretation line never keeps the percentile of a score that no longer
    // exists.
    void sentences_of_missing_scores_are_replaced() {
        CompleteExample session;
        OrvelApp& app = session.app;
        Page& page = session.page;
        QCOMPARE(app.lbl_benefit_interp->text(), improvement("95"));

        // Blanking the aided column removes two scores at once: the aided one and the benefit that
        // depends on it.
        app.responses_aided = Answers(18, "");
        page.enter();
        QCOMPARE(app.lbl_aided_interp->text(), NO_AIDED);
        QCOMPARE(app.lbl_benefit_interp->text(), NO_BENEFIT);

        // Puts both scores back first, so that the next step starts from complete sentences and
        // removes just the unaided one.
        app.responses_aided = CompleteExample::aided();
        page.enter();
        app.responses_unaided = Answers(18, "");
        page.enter();
        QCOMPARE(app.lbl_unaided_interp->text(), NO_UNAIDED);
        // The aided sentence must survive the loss of the unaided score.
        QCOMPARE(app.lbl_aided_interp->text(), better_than("Aided", "90.0"));
        QCOMPARE(app.lbl_benefit_interp->text(), NO_BENEFIT);
    }

    void without_a_form_nothing_changes() {
        AppFixture f;
        Page page(f);
        OrvelApp& app = f.app();
        // A full column and a changed test type: if a computation ran by mistake, texts,
        // visibility or scores would change and show it.
        app.responses_unaided = Answers(18, "D");
        app.responses_aided = Answers(18, "D");
        app.var_test_type.set("unaided");
        // Scores as an opened session may have left them.
        app.global_unaided = ScoreValue::integer(40);
        // The three stored scores do not fit the answers, so recomputed values could not be
        // mistaken for them.
        app.global_aided = ScoreValue::real(20.5);
        app.global_benefit = ScoreValue::real(19.5);
        page.enter();
        QCOMPARE(page.texts(), INITIAL_RESULTS);
        for (const QLabel* line : page.lines()) QVERIFY(line->isVisible());
        QCOMPARE(app.global_unaided, StoredScore(ScoreValue::integer(40)));
        QCOMPARE(app.global_aided, StoredScore(ScoreValue::real(20.5)));
        QCOMPARE(app.global_benefit, StoredScore(ScoreValue::real(19.5)));

        // After a computation, too, the page keeps what it shows.
        f.choose("B", "all", "both");
        // This entry does compute: eighteen D answers give a mean of 50.0, which replaces the
        // stored 40.
        page.enter();
        const QStringList shown = page.texts();
        // Form, test type and answers are all changed before the next entry. Without a form, none
        // of the later changes may reach the page.
        app.var_form.set("");
        app.var_test_type.set("unaided");
        app.responses_unaided = Answers(18, "");
        page.enter();
        QCOMPARE(page.texts(), shown);
        QVERIFY(app.lbl_benefit_interp->isVisible());
        // The score is still the 50.0 of the last computation, although the unaided answers are
        // now blank.
        QCOMPARE(app.global_unaided, StoredScore(ScoreValue::real(50.0)));
    }

    // Before the first computation there is no chart, and the note floats in the
    // middle of the row.
    void note_floats_in_the_middle_of_the_row() {
        AppFixture f;
        Page page(f);
        page.enter();
        QVERIFY(!f.app().results_chart->isVisible());
        auto* note = f.find<QWidget>("citation_note");
        auto* cell = f.find<QWidget>("interpretation_cell");
        QCOMPARE(page.left(note), page.inner().left() + 20);
        // Ten pixels of the cell's height are left out before halving. A cell 200 high and a note
        // 30 high put the note 80 below the cell's top, not 85.
        const int centred = page.top(cell) + (cell->height() - 10 - note->height()) / 2;
        QCOMPARE(page.top(note), centred);
        QVERIFY(page.top(note) > page.bottom(f.app().lbl_benefit_interp));
    }

    // Sentences can grow tall in two ways, by wrapping over many lines or through a larger font.
    // Both must push the note down from its floating place.
    void note_stands_below_tall_sentences_data() {
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<int>("small_font_size");  // 0: as at start
        QTest::addColumn<int>("repeats");          // of a phrase added to the last line
        QTest::newRow("wrapped benefit sentence") << "both" << 0 << 60;
        QTest::newRow("wrapped unaided sentence alone") << "unaided" << 0 << 70;
        QTest::newRow("large sentences") << "both" << 26 << 0;
    }

    void note_stands_below_tall_sentences() {
        QFETCH(QString, test_type);
        QFETCH(int, small_font_size);
        QFETCH(int, repeats);
        AppFixture f;
        Page page(f);
        OrvelApp& app = f.app();
        f.root().resize(900, 550);
        f.choose("A", "paged", test_type);
        app.responses_unaided = Answers(18, "B");
        app.responses_aided = Answers(18, "E");
        page.enter();
        // Font and text are changed after the page is entered, because another entry would write
        // the sentence afresh and remove the added words.
        if (small_font_size > 0) app.font_small.set_size(small_font_size);
        // The lowest visible sentence depends on the test type; a hidden benefit line would give a
        // meaningless bottom edge.
        QLabel* last = test_type == "both" ? app.lbl_benefit_interp : app.lbl_unaided_interp;
        if (repeats > 0) last->setText(last->text() + QString(" more words").repeated(repeats));
        settle();

        auto* note = f.find<QWidget>("citation_note");
        QVERIFY(last->isVisible());
        QVERIFY2(
            page.top(note) >= page.bottom(last),
            qPrintable(
                QString("note at %1, lines end at %2").arg(page.top(note)).arg(page.bottom(last))));
        QCOMPARE(page.left(note), page.inner().left() + 20);
        // The lines really grew past where the note would float.
        auto* cell = f.find<QWidget>("interpretation_cell");
        // Guards the test itself. If the sentences ended above the floating place, the note would
        // be clear of them without having moved.
        QVERIFY(page.bottom(last) > page.top(cell) + (cell->height() - 10 - note->height()) / 2);
    }

    // ---- The chart and the count of answered items -------------------------------

    void chart_follows_every_computation() {
        AppFixture f;
        Page page(f);
        OrvelApp& app = f.app();
        NormsChartView* chart = app.results_chart;
        QVERIFY(chart != nullptr);
        QCOMPARE(chart->objectName(), QString("results_chart"));
        QCOMPARE(spoken(chart, QAccessible::Name), QString("Scores against the norms"));
        page.enter();
        QVERIFY(!chart->isVisible());  // nothing computed yet

        f.choose("A", "paged", "both");
        // Follows one chart through a sequence of states; each step relies on the answers and
        // choices left by the one before.
        app.responses_unaided = CompleteExample::unaided();
        app.responses_aided = CompleteExample::aided();
        page.enter();
        QVERIFY(chart->isVisible());
        QCOMPARE(columns_of(chart->chart()), (QStringList{"unaided", "aided", "benefit"}));
        // The description is the chart's text for screen readers, so values and percentiles must
        // be in it, not just painted.
        const QString description = spoken(chart, QAccessible::Description);
        for (const QString& label : {QString("91.0%: better than 14.2% of users"),
                                     QString("12.7%: better than 90.0% of users"),
                                     QString("78.3%: better than 95% of users")}) {
            QVERIFY2(description.contains(label), qPrintable(description));
        }
        // Row 2 is the benefit. Its 78.3% lies beyond the high end of the norms, so the row is
        // marked as clamped.
        QCOMPARE(chart->chart().rows[2].clamp, ChartClamp::high);

        app.responses_aided = Answers(18, "");  // no aided score, so no benefit
        page.enter();
        QCOMPARE(columns_of(chart->chart()), QStringList{"unaided"});

        // The aided answers are back, but the test type leaves them out of both the chart and its
        // spoken description.
        app.var_test_type.set("unaided");
        app.responses_aided = CompleteExample::aided();
        page.enter();
        QCOMPARE(columns_of(chart->chart()), QStringList{"unaided"});
        QVERIFY(!spoken(chart, QAccessible::Description).contains("Aided"));

        app.var_form.set("");  // nothing is computed, and the chart stays
        app.responses_unaided = Answers(18, "");
        page.enter();
        QCOMPARE(columns_of(chart->chart()), QStringList{"unaided"});

        // With a form again, the entry computes. The unaided answers are still blank from the step
        // before, so no score remains and the chart disappears together with its description.
        f.choose("A", "paged", "both");
        app.responses_aided = Answers(18, "");
        page.enter();
        QVERIFY(!chart->isVisible());
        QVERIFY(spoken(chart, QAccessible::Description).isEmpty());
    }

    // The view paints the patient's marker where the chart puts it.
    void chart_paints_each_marker_in_place() {
        CompleteExample session;
        NormsChartView* chart = session.app.results_chart;
        const QImage image = chart->grab().toImage();
        // On a high-density screen the image has more pixels than the view has units. With a ratio
        // of 2, the view's point (50, 20) is at (100, 40) in the image.
        const qreal ratio = image.devicePixelRatio();
        for (const ChartRow& row : chart->chart().rows) {
            const QPoint centre = marker_centre(chart, row);
            // Also rejects the (-1, -1) that marks a row without a marker.
            QVERIFY(chart->rect().contains(centre));
            // The probe moves sideways by an amount that depends on the row's clamp. The example
            // has a clamped row, so that case is painted and tested too.
            const QPoint probe = centre + QPoint(qRound(inward(row.clamp)), 0);
            const QColor colour = image.pixelColor(probe * ratio);
            QVERIFY2(is_marker_colour(colour), qPrintable(colour.name()));
        }
    }

    void chart_follows_the_small_font() {
        AppFixture f;
        Page page(f);
        f.choose("A", "paged", "both");
        f.app().responses_unaided = Answers(18, "B");
        f.app().responses_aided = Answers(18, "E");
        page.enter();
        NormsChartView* chart = f.app().results_chart;
        QCOMPARE(chart->font().pointSize(), f.app().font_small.size());
        // Measured before the font changes; the view's wish for height must follow its font.
        const int before = chart->sizeHint().height();
        f.app().font_small.set_size(f.app().font_small.size() * 2);
        settle();
        QCOMPARE(chart->font().pointSize(), f.app().font_small.size());
        // Doubling the font must add more than half to the wanted height, so 200 must become more
        // than 300. Exactly double is not required.
        QVERIFY2(chart->sizeHint().height() > before * 3 / 2,
                 qPrintable(QString("%1 -> %2").arg(before).arg(chart->sizeHint().height())));
    }

    // Title, value lines, count, sentences, chart, note and buttons stand one below
    // the other inside the card, each clear of the next, from the smallest window to
    // full HD, at the font sizes the window sets.
    void nothing_overlaps_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("test_type");
        for (const QSize size :
             {QSize(900, 550), QSize(950, 650), QSize(1280, 720), QSize(1920, 1080)}) {
            // Eight cases in all. The plain strings are stored as QString by Qt Test, which is
            // what the column is declared to hold.
            for (const char* type : {"both", "unaided"}) {
                const QString name =
                    QString("%1x%2 %3").arg(size.width()).arg(size.height()).arg(type);
                QTest::newRow(qPrintable(name)) << size << type;
            }
        }
    }

    void nothing_overlaps() {
        QFETCH(QSize, window);
        QFETCH(QString, test_type);
        ShownResults shown(window, test_type);
        shown.verify_nothing_overlaps();
        NormsChartView* chart = shown.app().results_chart;
        // Between its least and its wanted height the chart may take whatever room is left, but it
        // must not stretch beyond what it asks for.
        QVERIFY(chart->height() >= chart->minimumSizeHint().height());
        QVERIFY(chart->height() <= chart->sizeHint().height());
    }

    // Short of room, the chart gives up height down to its least before anything
    // overlaps. A clinic's logo above the page takes the room here: in the smallest
    // window, the lowest logo with which the chart stands at its least (found by
    // halving, whatever the fonts of the machine make of the page).
    void chart_gives_up_height_before_anything_overlaps() {
        const QSize window(900, 550);
        // Builds a complete application for one logo height and tells whether the chart has shrunk
        // to its least. The session is destroyed on return, so one try does not affect the next.
        auto at_least = [&](int logo_height) {
            ShownResults shown(window, "both", logo_height);
            const NormsChartView* chart = shown.app().results_chart;
            return chart->height() <= chart->minimumSizeHint().height();
        };
        int low = 0;  // the chart above its least
        int high = 200;
        // The halving needs a starting range with the change inside it: no logo leaves the chart
        // above its least, and 200 pixels bring it down. If either end were wrong, the search
        // would close in on a meaningless height.
        QVERIFY(!at_least(low));
        QVERIFY(at_least(high));
        // Low keeps a height where the chart is above its least and high one where it is not,
        // until they are neighbours. From 0 and 200 this takes about eight tries. It relies on a
        // taller logo not giving the chart more room.
        while (high - low > 1) {
            const int middle = (low + high) / 2;
            (at_least(middle) ? high : low) = middle;
        }
        ShownResults shown(window, "both", high);
        // Confirms that the logo was really loaded; otherwise the room would have been lost to
        // something else.
        QVERIFY(shown.app().logo_img.has_value());
        const NormsChartView* chart = shown.app().results_chart;
        QCOMPARE(chart->height(), chart->minimumSizeHint().height());
        // If least and wanted height were equal, the chart would have had nothing to give up and
        // the case would prove nothing.
        QVERIFY(chart->height() < chart->sizeHint().height());
        shown.verify_nothing_overlaps();
    }

    void answered_items_data() {
        QTest::addColumn<Answers>("unaided");
        QTest::addColumn<Answers>("aided");
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<QString>("text");
        QTest::newRow("both, aided partly answered")
            << Answers(18, "B")
            << first_items({"A", "B", "C", "D", "E", "F", "G", "A", "B", "C", "D", "E"}) << "both"
            << "Answered items: unaided 18 of 18, aided 12 of 18";
        // The aided column is full, but with this test type it must not be mentioned at all.
        QTest::newRow("unaided only: no aided count")
            << first_items({"A", "B"}) << Answers(18, "C") << "unaided"
            << "Answered items: unaided 2 of 18";
        // A and G count; the lower-case b, the letter H and the space do not, which gives 2. The
        // aided x gives 0, so a non-empty answer alone is not enough.
        QTest::newRow("only the seven capital letters count")
            << first_items({"A", "b", "H", " ", "G"}) << first_items({"x"}) << "both"
            << "Answered items: unaided 2 of 18, aided 0 of 18";
        // With nothing answered there is no score, yet the count still appears and reads 0.
        QTest::newRow("nothing answered") << Answers(18, "") << Answers(18, "") << "both"
                                          << "Answered items: unaided 0 of 18, aided 0 of 18";
    }

    void answered_items() {
        QFETCH(Answers, unaided);
        QFETCH(Answers, aided);
        QFETCH(QString, test_type);
        QFETCH(QString, text);
        AppFixture f;
        Page page(f);
        OrvelApp& app = f.app();
        // The first entry has no form and computes nothing, so the count must stay hidden. The
        // same page is then entered again with choices made.
        page.enter();
        QVERIFY(!app.lbl_answered->isVisible());  // until the first computation

        f.choose("B", "all", test_type);
        app.responses_unaided = unaided;
        app.responses_aided = aided;
        page.enter();
        QVERIFY(app.lbl_answered->isVisible());
        QCOMPARE(app.lbl_answered->text(), text);
        // Below the value lines, in the small font.
        QLabel* last_value = test_type == "both" ? app.lbl_benefit_val : app.lbl_unaided_val;
        QVERIFY(page.top(app.lbl_answered) >= page.bottom(last_value));
        QVERIFY(page.bottom(app.lbl_answered) <= page.top(app.lbl_unaided_interp));
        QCOMPARE(app.lbl_answered->font().pointSize(), app.font_small.size());
        // The label must follow a later font change too, not merely start with the right size.
        app.font_small.set_size(14);
        QCOMPARE(app.lbl_answered->font().pointSize(), 14);
    }
};

// Supplies a main function with the application object that widgets need. The generated moc file
// is included below because the test class is declared in this source file and not in a header.
QTEST_MAIN(ResultsPageTest)
#include "test_results_page.moc"
