// Start-up, the main window, its tabs and the tab dispatch.
#include <QApplication>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "gui/app/event_hook.h"
#include "gui/app/splash.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"
#include "support/logo_in_working_directory.h"

using namespace orvel;
using namespace orvel::testing;

// Qt Test runs the private slots in declaration order and calls a slot ending in _data first to
// supply the rows of the slot it is named after. Tests that need the application build their own
// AppFixture as a local, so choices, answers and scores set in one test or row do not reach the
// next.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void window_at_start() {
        AppFixture f;
        QCOMPARE(f.root().windowTitle(), QString("ORVEL Questionnaire"));
        QCOMPARE(f.root().size(), QSize(950, 650));
        QCOMPARE(f.root().minimumSize(), QSize(900, 550));
        // Qt bounds a resize by the minimum size, so asking for 400 x 300 gives 900 x 550: both
        // sides are raised, not just the one that is further off.
        f.root().resize(400, 300);
        QCOMPARE(f.root().size(), QSize(900, 550));
    }

    void tabs_in_order() {
        AppFixture f;
        QTabWidget* notebook = f.app().notebook;
        QCOMPARE(notebook->count(), 4);
        const QStringList texts = {"Patient", "Items", "Results", "Open"};
        const QList<QWidget*> pages = {f.app().tab_patient, f.app().tab_items, f.app().tab_results,
                                       f.app().tab_load};
        for (int i = 0; i < 4; ++i) {
            QCOMPARE(notebook->tabText(i), texts[i]);
            QCOMPARE(notebook->widget(i), pages[i]);
        }
        // The loop above checks positions as plain numbers. This table checks that tab_index gives
        // the same positions for the Tab names, which the other tests rely on when they select or
        // compare tabs.
        const std::pair<Tab, QWidget*> named[] = {{Tab::patient, f.app().tab_patient},
                                                  {Tab::items, f.app().tab_items},
                                                  {Tab::results, f.app().tab_results},
                                                  {Tab::open, f.app().tab_load}};
        for (const auto& [tab, page] : named) QCOMPARE(notebook->widget(tab_index(tab)), page);
        QCOMPARE(notebook->currentIndex(), tab_index(Tab::patient));
    }

    // The notebook leaves its tab bar and pages in place when only a page's size
    // hint changes; wherever they must move, they stand where a plain tab widget
    // of the same size and tabs puts them.
    void notebook_places_tabs_and_pages_as_qt_does_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("the page fonts rescaled") << "fonts";
        QTest::newRow("a larger font on the tab bar") << "tab font";
        QTest::newRow("a larger window") << "window";
    }

    // Makes one change to the application's notebook, then builds a plain QTabWidget with the same
    // tab texts, current tab, tab font and size, and compares geometry. Qt itself supplies the
    // expected numbers, so the test holds no pixel values that would depend on the style or
    // platform.
    void notebook_places_tabs_and_pages_as_qt_does() {
        QFETCH(QString, change);
        AppFixture f;
        // All three choices are needed before the Items tab builds a page. The all-items page
        // gives the notebook real content whose size hint follows the label font.
        f.choose("A", "all", "both");
        f.select_tab(Tab::items);
        QTabWidget* notebook = f.app().notebook;
        if (change == "fonts") f.app().font_label.set_size(30);
        // Read on every row, also where the tab font is left alone, because the plain widget below
        // must be given the same font for its tab bar to come out equally large.
        QFont tab_font = notebook->tabBar()->font();
        if (change == "tab font") {
            tab_font.setPointSize(2 * tab_font.pointSize());
            notebook->tabBar()->setFont(tab_font);
        }
        if (change == "window") f.root().resize(1400, 900);
        // Font and size changes reach the layout through posted events. The wait runs the event
        // loop so that the geometry compared below is the settled one.
        QTest::qWait(100);

        QTabWidget plain;
        // addTab makes the tab widget the parent of the new page, so the pages are deleted
        // together with plain.
        for (int i = 0; i < notebook->count(); ++i) plain.addTab(new QWidget, notebook->tabText(i));
        plain.setCurrentIndex(notebook->currentIndex());
        plain.tabBar()->setFont(tab_font);
        plain.resize(notebook->size());
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        QCOMPARE(notebook->tabBar()->geometry(), plain.tabBar()->geometry());
        // The parent of a page is the stacked widget inside QTabWidget, so this compares the area
        // given to pages, as the tab widget sees it, and not the page's own contents.
        QCOMPARE(notebook->currentWidget()->parentWidget()->geometry(),
                 plain.currentWidget()->parentWidget()->geometry());
    }

    void values_at_start() {
        // A date with a one-digit month and day shows both the order and the padding: March 4 must
        // read 03/04/2027.
        AppFixture f(CivilDate{2027, 3, 4});
        OrvelApp& app = f.app();
        QCOMPARE(app.var_date_today.get(), QString("03/04/2027"));
        for (auto* holder :
             {&app.var_first_name, &app.var_last_name, &app.var_dob, &app.var_age, &app.var_gender,
              &app.var_clinician, &app.var_form, &app.var_layout, &app.var_test_type}) {
            QCOMPARE(holder->get(), QString());
        }
        for (const auto* list :
             {&app.gender_radios, &app.form_radios, &app.layout_radios, &app.type_radios}) {
            for (const QRadioButton* button : *list) QVERIFY(!button->isChecked());
        }
        QVERIFY(!app.mode.has_value());
        QVERIFY(!app.current_file.has_value());
        QVERIFY(!app.global_unaided && !app.global_aided && !app.global_benefit);
        // The questions of form A are loaded from the start even though var_form is still empty,
        // so current_questions does not tell whether a form has been chosen.
        QVERIFY(app.current_questions == FORM_A_QUESTIONS);
        QCOMPARE(app.current_q_index, 0);
        QCOMPARE(app.font_title.size(), 18);
        QVERIFY(app.font_title.font().bold());
        QCOMPARE(app.font_label.size(), 13);
        QCOMPARE(app.font_small.size(), 10);
    }

    void answer_arrays_are_separate() {
        AppFixture f;
        OrvelApp& app = f.app();
        QCOMPARE(app.responses_unaided, Answers(18, ""));
        QCOMPARE(app.responses_aided, Answers(18, ""));
        // A write to one array must not show up in the other. Equal contents at the start, as
        // checked above, would not reveal shared storage.
        app.responses_unaided[0] = "A";
        QCOMPARE(app.responses_aided[0], std::string());
    }

    // The first row leaves out all three choices and the others leave out one each, so a check
    // that overlooks a single choice fails on its own row.
    void items_tab_stays_empty_while_a_choice_is_missing_data() {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("layout");
        QTest::addColumn<QString>("test_type");
        QTest::newRow("nothing chosen") << ""
                                        << ""
                                        << "";
        QTest::newRow("no form") << ""
                                 << "paged"
                                 << "both";
        QTest::newRow("no layout") << "A"
                                   << ""
                                   << "both";
        QTest::newRow("no test type") << "A"
                                      << "paged"
                                      << "";
    }

    void items_tab_stays_empty_while_a_choice_is_missing() {
        QFETCH(QString, form);
        QFETCH(QString, layout);
        QFETCH(QString, test_type);
        AppFixture f;
        f.choose(form, layout, test_type);
        f.select_tab(Tab::items);
        // The visit must be silent as well as without effect: no widget is built, no mode is set
        // and no dialog tells the user what is missing.
        QVERIFY(f.app().tab_items->findChildren<QWidget*>().isEmpty());
        QVERIFY(!f.app().mode.has_value());
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    void items_tab_is_built_once_every_choice_is_made() {
        AppFixture f;
        f.choose("B", "paged", "");
        f.select_tab(Tab::items);
        QVERIFY(!f.app().mode.has_value());
        // The test type is set while another tab is current, so that the second visit to Items is
        // a real tab change and runs the dispatch again.
        f.select_tab(Tab::patient);
        f.app().var_test_type.set("unaided");
        f.select_tab(Tab::items);
        QCOMPARE(f.app().mode, std::optional(Layout::paged));
        QVERIFY(f.app().current_questions == FORM_B_QUESTIONS);
        QCOMPARE(f.app().test_type, std::optional(TestType::unaided));
    }

    void results_before_a_form_is_chosen_change_nothing() {
        AppFixture f;
        // Answers are present from the start, so the missing form is what holds back the score on
        // the first visit. With form A chosen, the same eighteen D answers score 50.0 on the
        // second visit, stored as a real number and not as an integer.
        f.app().responses_unaided.assign(18, "D");
        f.select_tab(Tab::results);
        QVERIFY(!f.app().global_unaided.has_value());
        f.app().var_form.set("A");
        f.select_tab(Tab::patient);
        f.select_tab(Tab::results);
        QCOMPARE(f.app().global_unaided, StoredScore(ScoreValue::real(50.0)));
    }

    // A wheel turn over the tab strip never changes the tab: that would run the tab
    // dispatch and rebuild the Items page. With the all-items page built it
    // scrolls that page.
    void the_wheel_never_changes_the_tab_data() {
        // A notch is 120 units, negative toward the user. The tabs chosen have a neighbour in the
        // direction of the turn, as with Patient going forward or Open going back, so a tab bar
        // that followed the wheel would be caught.
        QTest::addColumn<QString>("layout");  // of the Items page built, or none
        QTest::addColumn<Tab>("tab");
        QTest::addColumn<int>("delta");
        QTest::newRow("no page, Patient tab, toward") << "" << Tab::patient << -120;
        QTest::newRow("no page, Open tab, away") << "" << Tab::open << 120;
        QTest::newRow("one item per page, toward") << "paged" << Tab::items << -120;
        QTest::newRow("one item per page, away") << "paged" << Tab::items << 120;
        QTest::newRow("all items, Results tab, toward") << "all" << Tab::results << -120;
        QTest::newRow("all items, two notches toward") << "all" << Tab::items << -240;
    }

    void the_wheel_never_changes_the_tab() {
        QFETCH(QString, layout);
        QFETCH(Tab, tab);
        QFETCH(int, delta);
        AppFixture f;
        // A value other than the starting 0, so that both a step to another item and a reset of
        // the index would show, whichever way the wheel turns.
        f.app().current_q_index = 3;
        if (!layout.isEmpty()) {
            f.choose("A", layout, "both");
            f.select_tab(Tab::items);
        }
        // Selected after the page is built, so on the Results row the all-items page exists but is
        // not the page in view when the wheel turns.
        f.select_tab(tab);
        QTabBar* bar = f.app().notebook->tabBar();
        for (int turn = 0; turn < 3; ++turn) {
            turn_wheel(bar, delta, bar->tabRect(tab_index(tab)).center());
        }
        QCOMPARE(f.app().notebook->currentIndex(), tab_index(tab));
        QCOMPARE(f.app().current_q_index, 3);
        // The rows with this layout turn toward the user, which moves the scroll bar down from 0.
        // This also holds on the Results row, where the page scrolls while another tab is shown.
        if (layout == "all") {
            auto* canvas = f.find<QScrollArea>("all_items_canvas");
            QVERIFY(canvas->verticalScrollBar()->value() > 0);
        }
    }

    // The origin is half the space left over, rounded down: (800 - 301) / 2 = 249.5 gives 249.
    // Halving the two sizes separately would give 400 - 150 = 250.
    void splash_is_centred_data() {
        QTest::addColumn<QSize>("screen");
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QPoint>("origin");
        QTest::newRow("301 on 800") << QSize(800, 600) << QSize(301, 100) << QPoint(249, 250);
        QTest::newRow("even") << QSize(800, 600) << QSize(300, 101) << QPoint(250, 249);
        // A negative remainder is also rounded down: (800 - 901) / 2 = -50.5 must give -51, while
        // plain integer division in C++ would cut it to -50.
        QTest::newRow("wider than the screen")
            << QSize(800, 600) << QSize(901, 600) << QPoint(-51, 0);
    }

    void splash_is_centred() {
        QFETCH(QSize, screen);
        QFETCH(QSize, window);
        QFETCH(QPoint, origin);
        QCOMPARE(splash_origin(screen, window), origin);
    }

    void splash_shows_for_one_second_then_the_main_window() {
        AppFixture f(FIXED_TODAY, /*show=*/false);
        // The moment the main window shows, and whether the splash was gone by then.
        // The test waits for that event itself, so a busy machine can only make it
        // come later.
        QElapsedTimer clock;
        // A value below 0 means not shown yet. The hook tests it so that just the first Show event
        // is recorded and a later one cannot overwrite the time.
        qint64 shown_after_ms = -1;
        bool splash_gone = false;
        EventHook on_show(nullptr, [&](QObject*, QEvent* event) {
            if (event->type() == QEvent::Show && shown_after_ms < 0) {
                shown_after_ms = clock.elapsed();
                splash_gone = f.find<QWidget>("splash") == nullptr;
            }
            // Returning false lets the event go on to the window; the hook watches without holding
            // anything back.
            return false;
        });
        // The filter is installed and the clock started before show_splash, so the event cannot be
        // missed and the measured time covers the whole life of the splash.
        f.root().installEventFilter(&on_show);
        clock.start();
        show_splash(&f.root());
        QVERIFY(f.root().isHidden());
        auto* splash = f.find<QWidget>("splash");
        QVERIFY(splash != nullptr);
        QVERIFY(splash->isVisible());
        QVERIFY(splash->windowFlags().testFlag(Qt::FramelessWindowHint));
        QVERIFY(splash->findChild<QWidget*>("splash_logo") == nullptr);  // no logo.png here
        auto* text = splash->findChild<QLabel*>("splash_text");
        QVERIFY(text != nullptr);
        const QStringList lines = text->text().split('\n');
        QCOMPARE(lines.size(), 3);
        QCOMPARE(lines[0], QString("ORVEL Questionnaire"));
        QVERIFY(lines[1].startsWith("Software by "));
        QCOMPARE(lines[2], QString("Vantelle"));
        QCOMPARE(text->font().family(), QString("Segoe UI"));
        QCOMPARE(text->font().pointSize(), 11);
        QVERIFY(text->font().bold());
        QCOMPARE(splash->palette().color(QPalette::Window), QColor("#f7efe3"));

        // Runs the event loop until the hook has recorded the event. The long limit allows for a
        // slow machine; the lower bound on the time is checked separately below.
        QTRY_VERIFY_WITH_TIMEOUT(shown_after_ms >= 0, 10000);
        QVERIFY(f.root().isVisible());
        QVERIFY(splash_gone);
        // Not before the second is over; the timer may fire up to 5% early.
        QVERIFY2(shown_after_ms >= SPLASH_MILLISECONDS * 95 / 100,
                 qPrintable(QString("shown after %1 ms").arg(shown_after_ms)));
    }

    // With a logo.png in the working directory, the splash and every page show it
    // above their titles, 10 pixels below the card's top.
    void logo_from_the_working_directory() {
        // Declared outside the inner block, so the logo outlives the application that shows it.
        const LogoInWorkingDirectory logo(QSize(60, 24));
        {
            AppFixture f(FIXED_TODAY, /*show=*/false);
            show_splash(&f.root());
            QVERIFY(f.find<QWidget>("splash")->findChild<QLabel*>("splash_logo") != nullptr);
            QTRY_VERIFY_WITH_TIMEOUT(f.root().isVisible(), 3000);
            // Without these choices the Items tab would stay empty, and the q_label looked up in
            // the loop would not exist.
            f.choose("A", "paged", "both");
            const QList<std::pair<Tab, QString>> pages = {{Tab::patient, "patient_title"},
                                                          {Tab::items, "q_label"},
                                                          {Tab::results, "results_title"},
                                                          {Tab::open, "load_title"}};
            for (const auto& [tab, title_name] : pages) {
                f.select_tab(tab);
                QWidget* page = f.app().notebook->widget(tab_index(tab));
                QTRY_VERIFY(page->isVisible());
                auto* label = page->findChild<QLabel*>("logo_label");
                QVERIFY2(label != nullptr, qPrintable(title_name));
                QCOMPARE(label->pixmap().size(), QSize(60, 24));
                // QLabel is itself a QFrame, and containers may be frames without a border, so the
                // climb tests the frame shape and not just the class. It ends with null if no
                // boxed ancestor exists, which the check after the loop reports.
                QWidget* card = label->parentWidget();  // the bordered card around it
                while (card != nullptr &&
                       !(qobject_cast<QFrame*>(card) &&
                         qobject_cast<QFrame*>(card)->frameShape() == QFrame::Box)) {
                    card = card->parentWidget();
                }
                QVERIFY(card != nullptr);
                QTRY_COMPARE(label->mapTo(card, QPoint()).y(), 1 + 10);  // border, 10 above
                auto* title = page->findChild<QWidget*>(title_name);
                // The logo starts at 11 and is 24 high, so it ends at 35. The title must start at
                // 40 or lower, which leaves at least 5 pixels between them.
                QVERIFY(title->mapTo(card, QPoint()).y() >= 1 + 10 + 24 + 5);
            }
        }
    }
};

// Supplies the main function with a QApplication and runs the slots. The moc include below it is
// needed because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(MainWindowTest)
#include "test_main_window.moc"
