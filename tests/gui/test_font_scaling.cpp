// Page fonts that follow the window size, and the Patient tab's tooltip.
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QSignalSpy>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QtTest>

#include "gui/app/event_hook.h"
#include "gui/app/tooltip.h"
#include "gui/app/wrap_label.h"
#include "support/app_fixture.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Counts the font changes a widget receives.
struct FontChangeCounter {
    // Hooks into the widget's events from construction on, so a counter made after apply() leaves
    // out the change that apply() itself causes. The lambda holds `this`, so the counter has to
    // stay at the address where it was built.
    explicit FontChangeCounter(QWidget* widget)
        : hook(widget, [this](QObject*, QEvent* event) {
              if (event->type() == QEvent::FontChange) ++count;
              // False lets the event go on to the widget; true would swallow it and the widget
              // would not handle the change being counted.
              return false;
          }) {
        widget->installEventFilter(&hook);
    }
    int count = 0;
    EventHook hook;
};

// Waits until no rescale is pending any more.
bool settle(OrvelApp& app) {
    // The condition is tested before any event is handled, so a null job counts as settled at
    // once. After a resize, callers therefore first wait for the new size, the job or the timeout.
    // Gives false if a job is still there after 3 seconds.
    return QTest::qWaitFor([&app] { return app._resize_job == nullptr; }, 3000);
}

}  // namespace

// Qt Test runs each slot ending in _data first and then calls the slot of the same name once per
// row. Tests that need the application build their own AppFixture, so window size and fonts do not
// carry over between rows.
class FontScalingTest : public QObject {
    Q_OBJECT

private slots:
    // The rows expect the start sizes 18, 13 and 10 at 950 x 650, times the smaller of the width
    // and height ratios, cut to whole points. At 900 x 550 the height decides: 550/650 is about
    // 0.846, giving 15.2, 11 and 8.5, so 15, 11 and 8. At 1.5 times, the label's 19.5 becomes 19.
    void fonts_follow_the_window_data() {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<int>("title");
        QTest::addColumn<int>("label");
        QTest::addColumn<int>("small");
        QTest::newRow("minimum size") << QSize(900, 550) << 15 << 11 << 8;
        QTest::newRow("1.5 times") << QSize(1425, 975) << 27 << 19 << 15;
        QTest::newRow("twice") << QSize(1900, 1300) << 36 << 26 << 20;
        QTest::newRow("twice the width alone") << QSize(1900, 650) << 18 << 13 << 10;
        QTest::newRow("back to the start size") << QSize(950, 650) << 18 << 13 << 10;
        QTest::newRow("taller alone") << QSize(950, 1300) << 18 << 13 << 10;
    }

    // Checks each size twice: in the app's font object, and in a label that took the font before
    // the resize, which shows that the new size reaches widgets already built.
    void fonts_follow_the_window() {
        QFETCH(QSize, size);
        QFETCH(int, title);
        QFETCH(int, label);
        QFETCH(int, small);
        AppFixture f;
        QVERIFY(settle(f.app()));
        // The tab is the parent of these labels and deletes them.
        QWidget* probes[3] = {new QLabel(f.app().tab_patient), new QLabel(f.app().tab_patient),
                              new QLabel(f.app().tab_patient)};
        f.app().font_title.apply(probes[0]);
        f.app().font_label.apply(probes[1]);
        f.app().font_small.apply(probes[2]);

        // From another size, so that every row is a real change of the window.
        f.root().resize(1000, 700);
        QTRY_COMPARE(f.root().size(), QSize(1000, 700));
        QVERIFY(settle(f.app()));
        // The step through 1000 x 700 scales by about 1.05, which cuts back to 18, 13 and 10. Rows
        // that expect those sizes thus see a resize without a change of font.
        f.root().resize(size);
        QTRY_COMPARE(f.root().size(), size);
        QVERIFY(settle(f.app()));
        QCOMPARE(f.app().font_title.size(), title);
        QCOMPARE(f.app().font_label.size(), label);
        QCOMPARE(f.app().font_small.size(), small);
        QCOMPARE(probes[0]->font().pointSize(), title);
        // A rescale must change the size alone and keep the title's weight.
        QVERIFY(probes[0]->font().bold());
        QCOMPARE(probes[1]->font().pointSize(), label);
        QCOMPARE(probes[2]->font().pointSize(), small);
    }

    // Every page's text follows a rescale: pages built once at start, and the Items
    // pages, which are built on entry and come up at the current sizes.
    void every_page_follows() {
        AppFixture f;
        f.choose("A", "paged", "both");
        f.select_tab(Tab::items);
        // Proves that the one-item page exists before the resize, so its entries in the list below
        // test a rescale and not a fresh build.
        QVERIFY(f.find<QLabel>("q_label") != nullptr);
        QVERIFY(settle(f.app()));

        f.root().resize(1425, 975);
        QTRY_COMPARE(f.root().size(), QSize(1425, 975));
        QVERIFY(settle(f.app()));
        // At 1.5 times the start size, titles are 27 points, labels 19 and small text 15.
        const QList<std::pair<QString, int>> built_before = {
            {"patient_title", 27}, {"first_name_entry", 19}, {"form_A", 19},
            {"patient_note", 15},  {"q_label", 19},          {"unaided_0", 19},
            {"results_title", 27}, {"lbl_unaided_val", 19},  {"lbl_unaided_interp", 15},
            {"load_title", 27},    {"lbl_loaded_info", 15}};
        for (const auto& [name, size] : built_before) {
            auto* widget = f.find<QWidget>(name);
            QVERIFY2(widget != nullptr, qPrintable(name));
            QVERIFY2(widget->font().pointSize() == size, qPrintable(name));
        }
        // Fixed fonts stay as they are.
        QCOMPARE(f.find<QWidget>("citation_note")->font().pointSize(), 9);

        f.select_tab(Tab::patient);
        // Set while another tab is shown, so that the next entry to Items builds the all-items
        // page. The window is not resized again, so its sizes come from the build.
        f.app().var_layout.set("all");
        f.select_tab(Tab::items);
        QCOMPARE(f.find<QWidget>("items_title")->font().pointSize(), 27);
        QCOMPARE(f.find<QWidget>("item_label_0")->font().pointSize(), 19);
        QCOMPARE(f.find<QWidget>("unaided_letter_0")->font().pointSize(), 19);
    }

    // The question of the one-item-per-page page wraps at the card's width less its
    // 40-pixel margins; after a resize of the window the rescale fits it again.
    void a_resize_fits_the_question_again() {
        AppFixture f;
        f.choose("A", "paged", "unaided");
        f.select_tab(Tab::items);
        // Both pointers are used again after the resize, so the test also relies on a rescale
        // keeping the page's widgets instead of rebuilding them.
        WrapLabel* question = f.app().q_label;
        QFrame* card = f.app().paged_card;
        QVERIFY(question != nullptr && card != nullptr);
        QTRY_COMPARE(question->wrap_length(), card->width() - 80);  // the page's own first fit
        QVERIFY(settle(f.app()));
        const int fitted = question->wrap_length();
        auto* timer = f.app().lifetime()->findChild<QTimer*>("resize_timer");
        QVERIFY(timer != nullptr);
        QSignalSpy rescales(timer, &QTimer::timeout);

        f.root().resize(1425, 975);
        QTRY_COMPARE(f.root().size(), QSize(1425, 975));
        // Waits for a timeout that came after the resize; settle() alone could return before the
        // timer had been started.
        QTRY_VERIFY(rescales.count() > 0);
        QVERIFY(settle(f.app()));
        // The card must really have grown, or the first fit would satisfy the last comparison too.
        QVERIFY(card->width() - 80 > fitted);
        QCOMPARE(question->wrap_length(), card->width() - 80);
    }

    // A rescale lays the whole window out before anything is painted again: when
    // the posted layout requests come in afterwards, nothing moves or changes size.
    void a_rescale_is_laid_out_at_once_data() {
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QStringList>("names");
        QTest::newRow("all items")
            << "all"
            << QStringList{"all_items_body",  "item_label_0",  "item_label_17", "unaided_letter_0",
                           "aided_letter_17", "heading_aided", "items_title"};
        QTest::newRow("one item per page")
            << "paged"
            << QStringList{"paged_card", "q_label", "unaided_6", "aided_box", "btn_next"};
    }

    // Takes the widgets' places when the rescale timer fires and again once the event loop has
    // run. Any layout work left for later would show as a difference between the two.
    void a_rescale_is_laid_out_at_once() {
        QFETCH(QString, layout);
        QFETCH(QStringList, names);
        AppFixture f;
        f.choose("A", layout, "both");
        f.select_tab(Tab::items);
        QVERIFY(settle(f.app()));
        QTest::qWait(100);  // the question fitted to its card
        auto* timer = f.app().lifetime()->findChild<QTimer*>("resize_timer");
        QVERIFY(timer != nullptr);
        // Rectangles are in the window's coordinates, so a shift of any parent shows as well. A
        // name without a widget gives an empty rectangle, which keeps the list in step with
        // `names`.
        auto places = [&f, &names] {
            QList<QRect> rects;
            for (const QString& name : names) {
                auto* widget = f.find<QWidget>(name);
                rects << (widget ? QRect(widget->mapTo(&f.root(), QPoint()), widget->size())
                                 : QRect());
            }
            return rects;
        };
        QList<QRect> at_rescale;
        QObject::connect(timer, &QTimer::timeout, &f.root(), [&] {
            // A label size of 26, twice 13, shows that the rescale to 1900 x 1300 has set its
            // fonts by now. Only the first such moment is kept, because a later timeout would see
            // the places after the posted layouts.
            if (f.app().font_label.size() == 26 && at_rescale.isEmpty()) at_rescale = places();
        });
        const QList<QRect> before = places();

        f.root().resize(1900, 1300);
        QTRY_VERIFY(!at_rescale.isEmpty());
        QVERIFY(settle(f.app()));
        QTest::qWait(100);
        const QList<QRect> after = places();
        // Makes sure the resize moved something, so that the equal places below mean an early
        // layout and not an idle one.
        QVERIFY(after != before);
        for (int i = 0; i < names.size(); ++i) {
            QVERIFY2(after[i] == at_rescale[i], qPrintable(names[i]));
        }
    }

    // Ten resizes come about 10 ms apart, well within the timer's 60 ms, so each restarts the wait
    // before it runs out. At height 1300 the width decides the scale, so a rescale on the way
    // would show: width 1100 alone would give a title of 20 points.
    void a_burst_of_resizes_gives_one_rescale() {
        AppFixture f;
        QVERIFY(settle(f.app()));
        auto* probe = new QLabel(f.app().tab_patient);
        f.app().font_title.apply(probe);
        FontChangeCounter changes(probe);

        QTimer* timer = nullptr;
        for (int width = 1000; width <= 1900; width += 100) {
            f.root().resize(width, 1300);
            QTRY_VERIFY(f.app()._resize_job != nullptr);
            QVERIFY(timer == nullptr || timer == f.app()._resize_job);  // one timer, restarted
            timer = f.app()._resize_job;
            QVERIFY(timer->isActive());
            QCOMPARE(timer->interval(), 60);
            QCOMPARE(changes.count, 0);
            QTest::qWait(10);
        }
        // The spy starts after the last resize and counts the one timeout that ends the burst.
        QSignalSpy rescales(timer, &QTimer::timeout);
        QTRY_COMPARE(rescales.count(), 1);
        QCOMPARE(f.app().font_title.size(), 36);
        QCOMPARE(changes.count, 1);
        // The relayout after the rescale may bring another one, which finds the
        // sizes unchanged and touches no font.
        QTest::qWait(300);
        QVERIFY(settle(f.app()));
        QCOMPARE(changes.count, 1);
    }

    void no_font_is_reset_while_the_sizes_stay() {
        AppFixture f;
        QVERIFY(settle(f.app()));
        auto* probe = new QLabel(f.app().tab_patient);
        f.app().font_label.apply(probe);
        FontChangeCounter changes(probe);
        f.root().resize(1200, 650);  // wider alone: same sizes
        // Seeing the job first proves that a rescale was scheduled and ran, so the zero count
        // below comes from unchanged sizes and not from a resize that went unnoticed.
        QTRY_VERIFY(f.app()._resize_job != nullptr);
        QVERIFY(settle(f.app()));
        QCOMPARE(f.app().font_label.size(), 13);
        QCOMPARE(changes.count, 0);
    }

    void tooltip_over_the_patient_tab() {
        AppFixture f;
        QTabBar* bar = f.app().notebook->tabBar();
        // tip_window is null while the tooltip is closed, so the test reads it as the open state.
        Tooltip& tip = *f.app().tab_tooltip;
        QVERIFY(!tip.tip_window);

        const QPoint first = bar->tabRect(0).center();
        QTest::mouseMove(bar, first);
        QTRY_VERIFY(tip.tip_window);
        const QPoint opened_at = tip.tip_window->pos();
        QCOMPARE(opened_at, bar->mapToGlobal(first) + QPoint(10, 10));
        auto* label = tip.tip_window->findChild<QLabel*>("tip_label");
        QVERIFY(label != nullptr);
        QCOMPARE(label->text(), QString("Patient Information"));
        QCOMPARE(label->font().family(), QString("Segoe UI"));
        QCOMPARE(label->font().pointSize(), 9);
        // Light yellow inside a 1-pixel border, 4 pixels beside the text and 2 above
        // and below it.
        const QSize text = QFontMetrics(label->font()).size(0, label->text());
        QCOMPARE(tip.tip_window->size(), text + QSize(2 * 4 + 2, 2 * 2 + 2));
        const QImage look = tip.tip_window->grab().toImage();
        // Column 0 is the border. Column 2 lies in the 4 pixels of padding, columns 1 to 4, so no
        // letter can colour it.
        QCOMPARE(QColor(look.pixel(0, look.height() / 2)), QColor(Qt::black));
        QCOMPARE(QColor(look.pixel(2, look.height() / 2)), QColor("#ffffe0"));

        // It stays where it opened while the pointer moves within the tab.
        QTest::mouseMove(bar, first + QPoint(3, 1));
        QTest::qWait(20);
        QVERIFY(tip.tip_window);
        QCOMPARE(tip.tip_window->pos(), opened_at);

        QTest::mouseMove(bar, bar->tabRect(1).center());
        QTRY_VERIFY(!tip.tip_window);

        // Four pixels left of the first opening point, so the position check shows that the
        // tooltip opens at the pointer's present place and not at a remembered one.
        const QPoint again = bar->tabRect(0).center() + QPoint(-4, 0);
        QTest::mouseMove(bar, again);
        QTRY_VERIFY(tip.tip_window);
        QCOMPARE(tip.tip_window->pos(), bar->mapToGlobal(again) + QPoint(10, 10));

        // Beside the tabs there is no tab.
        const QPoint beside(bar->tabRect(3).right() + 40, bar->tabRect(3).center().y());
        // The point lies 40 pixels right of the tab at index 3, so the move is sent to the
        // notebook, in its own coordinates, instead of to the tab bar.
        QTest::mouseMove(f.app().notebook, bar->mapTo(f.app().notebook, beside));
        QTRY_VERIFY(!tip.tip_window);
    }

    void tooltip_closes_when_the_pointer_leaves_the_notebook() {
        AppFixture f;
        QTabBar* bar = f.app().notebook->tabBar();
        QTest::mouseMove(bar, bar->tabRect(0).center());
        QTRY_VERIFY(f.app().tab_tooltip->tip_window);
        QTest::mouseMove(&f.root(), QPoint(3, 3));  // the band around the notebook
        QTRY_VERIFY(!f.app().tab_tooltip->tip_window);
    }

    void tooltip_without_text_never_opens() {
        QWidget owner;
        Tooltip tip(&owner, "");
        tip.show(10, 10);
        QVERIFY(!tip.tip_window);
        tip.hide();  // closing a closed tooltip does nothing
        Tooltip shown(&owner, "Hello");
        shown.show(10, 10);
        QVERIFY(shown.tip_window);
        // A second show() leaves an open tooltip where it is: the first put it at 10 + 10 = 20
        // each way, and a move would have put it at 60.
        shown.show(50, 50);
        QCOMPARE(shown.tip_window->pos(), QPoint(20, 20));
        shown.hide();
        QVERIFY(!shown.tip_window);
    }
};

// Supplies main() with the application object that widgets need. The moc include has to follow the
// class, since Q_OBJECT is used in a .cpp file.
QTEST_MAIN(FontScalingTest)
#include "test_font_scaling.moc"
