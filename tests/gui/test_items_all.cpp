// The all-items page: its rows and letter boxes, the copy of its answers on
// entering Results, and the wheel rule.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdlib>
#include <limits>

#include "core/questionnaire/constants.h"
#include "gui/app/event_hook.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

void settle() { QCoreApplication::processEvents(); }

// The offscreen platform cannot raise a popup or grab the keyboard for it, and
// says so on every pick; the popups work all the same.
QtMessageHandler default_handler = nullptr;
void quiet_popups(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (message == "This plugin does not support raise()" ||
        message == "This plugin does not support grabbing the keyboard") {
        return;
    }
    default_handler(type, context, message);
}

void enter_items(AppFixture& f) {
    f.select_tab(Tab::patient);
    f.select_tab(Tab::items);
    settle();
}

// Enters Results from the Patient tab, so that the tab dispatch runs.
void enter_results(AppFixture& f) {
    f.select_tab(Tab::patient);
    f.select_tab(Tab::results);
}

// A deliberate pick: open the list, move to the letter, press Return.
void pick(QComboBox* box, int position) {
    QVERIFY(box != nullptr);
    box->showPopup();
    QAbstractItemView* view = box->view();
    QTRY_VERIFY(view->isVisible());
    view->setCurrentIndex(view->model()->index(position, 0));
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

QScrollArea* canvas(AppFixture& f) { return f.find<QScrollArea>("all_items_canvas"); }

// A data table of the two forms with each test type: the columns `form` and
// `test_type`, as their holders take them.
void every_form_and_test_type() {
    QTest::addColumn<QString>("form");
    QTest::addColumn<QString>("test_type");
    for (const char* form : {"A", "B"}) {
        for (const char* test_type : {"both", "unaided"}) {
            const QString name = QString("Form %1, %2").arg(form, test_type);
            QTest::newRow(qPrintable(name)) << QString(form) << QString(test_type);
        }
    }
}

}  // namespace

class ItemsAllTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { default_handler = qInstallMessageHandler(quiet_popups); }
    void cleanupTestCase() { qInstallMessageHandler(default_handler); }

    void page_layout_data() { every_form_and_test_type(); }

    void page_layout() {
        QFETCH(QString, test_type);
        QFETCH(QString, form);
        AppFixture f;
        f.choose(form, "all", test_type);
        enter_items(f);
        const bool both = test_type == "both";
        const ItemTexts& items = form == "A" ? FORM_A_QUESTIONS : FORM_B_QUESTIONS;

        QCOMPARE(f.app().mode, std::optional(Layout::all));
        QCOMPARE(f.find<QLabel>("items_title")->text(), QString("ORVEL Items"));
        QStringList texts;
        for (const QLabel* label : f.app().tab_items->findChildren<QLabel*>()) {
            texts << label->text();
        }
        QVERIFY(texts.contains("Item"));
        QVERIFY(texts.contains("Unaided (A–G)"));
        QCOMPARE(texts.contains("Aided (A–G)"), both);

        QStringList legend;
        for (const QLabel* label : f.find<QWidget>("legend_box")->findChildren<QLabel*>()) {
            legend << label->text();
        }
        QCOMPARE(legend,
                 QStringList({"A", "Always (99%)", "B", "Almost Always (87%)", "C",
                              "Generally (75%)", "D", "Half-the-time (50%)", "E",
                              "Occasionally (25%)", "F", "Seldom (12%)", "G", "Never (1%)"}));

        for (int i = 0; i < 18; ++i) {
            QCOMPARE(f.find<QLabel>(QString("item_label_%1").arg(i))->text(),
                     QString("%1. ").arg(i + 1) + qtext(items[i]));
            QComboBox* unaided = letter_box(f, "unaided", i);
            QVERIFY(!unaided->isEditable());
            QCOMPARE(unaided->count(), ANSWER_STEPS);
            QCOMPARE(unaided->itemText(0), QString("A"));
            QCOMPARE(unaided->itemText(6), QString("G"));
            QCOMPARE(unaided->accessibleName(), QString("Item %1, unaided answer").arg(i + 1));
            QComboBox* aided = letter_box(f, "aided", i);
            QCOMPARE(aided != nullptr, both);
            if (aided)
                QCOMPARE(aided->accessibleName(), QString("Item %1, aided answer").arg(i + 1));
        }
        QVERIFY(f.find<QLabel>("item_label_18") == nullptr);
        QCOMPARE(f.app().all_unaided_vars.size(), std::size_t(18));
        QCOMPARE(f.app().all_aided_vars.size(), std::size_t(18));
    }

    // Whatever an array holds is shown, and what was not picked again goes back
    // unchanged, even a value that is not a letter.
    void boxes_show_the_arrays_and_copy_them_back() {
        AppFixture f;
        const Answers unaided = answers({{0, "B"}, {2, "X"}, {3, "a"}});
        const Answers aided = answers({{0, "G"}, {2, "zz"}});
        f.app().responses_unaided = unaided;
        f.app().responses_aided = aided;
        f.choose("A", "all", "both");
        enter_items(f);

        QCOMPARE(letter_box(f, "unaided", 0)->currentText(), QString("B"));
        QCOMPARE(letter_box(f, "unaided", 1)->currentIndex(), -1);
        QCOMPARE(shown(letter_box(f, "unaided", 1)), QString());
        QCOMPARE(shown(letter_box(f, "unaided", 2)), QString("X"));
        QCOMPARE(shown(letter_box(f, "unaided", 3)), QString("a"));
        QCOMPARE(shown(letter_box(f, "aided", 0)), QString("G"));
        QCOMPARE(shown(letter_box(f, "aided", 2)), QString("zz"));

        enter_results(f);
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
    }

    void picked_letters_reach_the_arrays_on_entering_results() {
        AppFixture f;
        f.app().responses_unaided = answers({{0, "A"}, {5, "C"}});
        f.choose("A", "all", "both");
        enter_items(f);
        pick(letter_box(f, "unaided", 0), 4);
        pick(letter_box(f, "unaided", 3), 3);
        pick(letter_box(f, "aided", 17), 0);
        QCOMPARE(letter_box(f, "aided", 17)->view()->font(), f.app().font_label.font());

        f.select_tab(Tab::results);
        QCOMPARE(f.app().responses_unaided, answers({{0, "E"}, {3, "D"}, {5, "C"}}));
        QCOMPARE(f.app().responses_aided, answers({{17, "A"}}));
        QVERIFY(f.app().global_unaided.has_value());
    }

    // A letter picked is stored at once: no way of leaving the page drops it.
    void picks_are_stored_at_once_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Patient tab and back") << "patient";
        QTest::newRow("Open tab and back") << "open";
        QTest::newRow("Save As, then the file read back") << "save";
    }

    void picks_are_stored_at_once() {
        QFETCH(QString, leave);
        AppFixture f;
        f.app().responses_unaided = answers({{1, "F"}});
        f.choose("A", "all", "both");
        enter_items(f);
        pick(letter_box(f, "unaided", 1), 0);
        pick(letter_box(f, "unaided", 2), 6);
        pick(letter_box(f, "aided", 2), 3);
        const Answers unaided = answers({{1, "A"}, {2, "G"}});
        const Answers aided = answers({{2, "D"}});
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);

        if (leave == "open") {
            f.select_tab(Tab::open);
        } else if (leave == "save") {
            QTemporaryDir dir;
            const SessionRead read = save_as_and_read(f, dir.filePath("s.ORV"));
            QVERIFY2(read.record, read.reason.c_str());
            QCOMPARE(read.record->responses_unaided, std::optional(unaided));
            QCOMPARE(read.record->responses_aided, std::optional(aided));
        }
        enter_items(f);  // by way of the Patient tab
        QCOMPARE(letter_box(f, "unaided", 1)->currentText(), QString("A"));
        QCOMPARE(letter_box(f, "unaided", 2)->currentText(), QString("G"));
        QCOMPARE(letter_box(f, "aided", 2)->currentText(), QString("D"));
        QCOMPARE(f.app().responses_unaided, unaided);
    }

    // The page writes only the columns it shows: a page built for "unaided" never
    // writes the aided array, whatever the test type is changed to before Results
    // or the report; the aided picks of a page built for "both" stand when the
    // test type is changed to "unaided".
    void the_copy_writes_only_the_columns_the_page_shows_data() {
        QTest::addColumn<QString>("copy");
        QTest::newRow("entering Results") << "results";
        QTest::newRow("before the report") << "report";
    }

    void the_copy_writes_only_the_columns_the_page_shows() {
        QFETCH(QString, copy);
        auto copy_now = [&copy](AppFixture& f) {
            if (copy == "results") {
                enter_results(f);
            } else {
                f.app()._copy_all_page_answers_to_arrays();  // what the report does first
            }
        };
        AppFixture f;
        const Answers opened = answers({{0, "C"}, {9, "D"}});
        f.app().responses_aided = opened;
        f.choose("A", "all", "unaided");
        enter_items(f);
        pick(letter_box(f, "unaided", 0), 1);
        f.app().var_test_type.set("both");
        copy_now(f);
        QCOMPARE(f.app().responses_unaided, answers({{0, "B"}}));
        QCOMPARE(f.app().responses_aided, opened);

        enter_items(f);
        pick(letter_box(f, "aided", 4), 6);
        f.app().var_test_type.set("unaided");
        copy_now(f);
        QCOMPARE(f.app().responses_aided, answers({{0, "C"}, {4, "G"}, {9, "D"}}));
    }

    void nothing_is_copied_once_the_page_is_gone_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Items entered with no layout") << "missing choice";
        QTest::newRow("Items rebuilt one item per page") << "paged";
        QTest::newRow("tab cleared, as opening a session does") << "cleared";
    }

    void nothing_is_copied_once_the_page_is_gone() {
        QFETCH(QString, how);
        AppFixture f;
        f.choose("A", "all", "both");
        enter_items(f);
        pick(letter_box(f, "unaided", 0), 2);
        pick(letter_box(f, "aided", 0), 2);

        if (how == "cleared") {
            f.app()._clear_items_tab();
        } else {
            f.app().var_layout.set(how == "paged" ? "paged" : "");
            enter_items(f);
        }
        const Answers loaded = answers({{0, "G"}, {1, "G"}});
        f.app().responses_unaided = loaded;
        f.app().responses_aided = loaded;
        f.app()._copy_all_page_answers_to_arrays();
        enter_results(f);
        QCOMPARE(f.app().responses_unaided, loaded);
        QCOMPARE(f.app().responses_aided, loaded);
    }

    // The page stays built from one entry to the next while the test type asks for
    // the same columns; each entry shows it as a page built anew would: the arrays
    // as they are now, however they were changed since the last entry.
    void each_entry_shows_the_arrays_as_they_are_data() {
        QTest::addColumn<QString>("change");
        QTest::newRow("the arrays written while the page was hidden") << "arrays";
        QTest::newRow("answered one item per page") << "paged";
        QTest::newRow("a session opened") << "open";
        QTest::newRow("New Session, then the choices made again") << "new";
    }

    void each_entry_shows_the_arrays_as_they_are() {
        QFETCH(QString, change);
        AppFixture f;
        f.app().responses_unaided = answers({{0, "A"}, {4, "X"}});
        f.app().responses_aided = answers({{0, "WWWWWWWW"}, {4, "B"}});
        f.choose("A", "all", "both");
        enter_items(f);
        pick(letter_box(f, "unaided", 2), 5);
        const QPointer<QComboBox> first_page = letter_box(f, "unaided", 0);

        Answers unaided = answers({{1, "G"}, {4, "C"}});
        Answers aided = answers({{0, "D"}, {17, "E"}});
        if (change == "arrays") {
            f.select_tab(Tab::patient);
            f.app().responses_unaided = unaided;
            f.app().responses_aided = aided;
        } else if (change == "paged") {
            unaided = answers({{0, "A"}, {2, "F"}, {4, "X"}});
            aided = answers({{0, "E"}, {4, "B"}});
            f.app().var_layout.set("paged");
            enter_items(f);  // at item 1
            QTest::keyClick(f.find<QWidget>("aided_4"), Qt::Key_Space);
            f.app().var_layout.set("all");
        } else if (change == "open") {
            QTemporaryDir dir;
            const QString path = dir.filePath("s.ORV");
            {
                AppFixture other;  // another session, saved
                other.choose("A", "all", "both");
                other.app().responses_unaided = unaided;
                other.app().responses_aided = aided;
                QVERIFY(save_as_and_read(other, path).record);
            }
            open_session(f, path);
        } else if (change == "new") {
            unaided = Answers(18, "");
            aided = Answers(18, "");
            discarding_changes(f, [&] { f.app().new_session(); });
            f.choose("A", "all", "both");
        }
        enter_items(f);

        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
        for (int i = 0; i < 18; ++i) {
            QCOMPARE(shown(letter_box(f, "unaided", i)), qtext(unaided[i]));
            QCOMPARE(shown(letter_box(f, "aided", i)), qtext(aided[i]));
            QCOMPARE(f.app().all_unaided_vars[i]->get(), qtext(unaided[i]));
            QCOMPARE(f.app().all_aided_vars[i]->get(), qtext(aided[i]));
        }
        // A box that showed a text outside its list before shows its letter alone.
        QCOMPARE(letter_box(f, "aided", 0)->sizeHint(), letter_box(f, "aided", 1)->sizeHint());
        // Only the arrays' changes made while it was hidden leave the page as it was.
        QCOMPARE(first_page.isNull(), change == "open" || change == "new" || change == "paged");
        enter_results(f);
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
    }

    // A change of form between entries shows the other form's texts over the
    // answers kept by position; a change of the test type adds or takes away the
    // aided column and its heading, and the aided column shows the aided array.
    // From Form A with both columns to each form and test type, and back to both.
    void each_entry_shows_the_choices_as_they_are_data() { every_form_and_test_type(); }

    void each_entry_shows_the_choices_as_they_are() {
        QFETCH(QString, form);
        QFETCH(QString, test_type);
        AppFixture f;
        const Answers unaided = answers({{3, "C"}});
        const Answers aided = answers({{3, "F"}, {9, "A"}});
        f.app().responses_unaided = unaided;
        f.app().responses_aided = aided;
        f.choose("A", "all", "both");
        enter_items(f);

        for (const QString& type : {test_type, QString("both")}) {
            f.app().var_form.set(form);
            f.app().var_test_type.set(type);
            enter_items(f);
            const bool both = type == "both";
            const ItemTexts& items = form == "A" ? FORM_A_QUESTIONS : FORM_B_QUESTIONS;
            QCOMPARE(f.find<QLabel>("heading_aided") != nullptr, both);
            for (int i = 0; i < 18; ++i) {
                QCOMPARE(f.find<QLabel>(QString("item_label_%1").arg(i))->text(),
                         QString("%1. ").arg(i + 1) + qtext(items[i]));
                QCOMPARE(shown(letter_box(f, "unaided", i)), qtext(unaided[i]));
                QComboBox* box = letter_box(f, "aided", i);
                QCOMPARE(box != nullptr, both);
                if (box != nullptr) QCOMPARE(shown(box), qtext(aided[i]));
            }
            QVERIFY(f.app().current_questions == items);
        }
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
    }

    // Each entry opens the page as it was built: scrolled to the top and the left,
    // with no letter box holding the keyboard focus, and its labels wrapping at 70%
    // of the window's width at the moment of the entry.
    void each_entry_opens_at_the_top_with_the_wrap_of_the_window() {
        AppFixture f;
        f.root().resize(950, 650);
        QTRY_COMPARE(f.root().width(), 950);
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollArea* view = canvas(f);
        QComboBox* box = letter_box(f, "aided", 15);
        box->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(view->verticalScrollBar()->value() > 0);

        f.select_tab(Tab::patient);
        f.root().resize(1200, 650);
        QTRY_COMPARE(f.root().width(), 1200);
        f.find<QWidget>("first_name_entry")->setFocus();
        f.select_tab(Tab::items);
        settle();

        QCOMPARE(canvas(f), view);  // the same page, shown again
        QCOMPARE(view->verticalScrollBar()->value(), 0);
        QCOMPARE(view->horizontalScrollBar()->value(), 0);
        QWidget* focus = QApplication::focusWidget();
        QVERIFY(focus == nullptr || !view->isAncestorOf(focus));
        for (int i : {0, 17}) {
            auto* label = dynamic_cast<WrapLabel*>(f.find<QLabel>(QString("item_label_%1").arg(i)));
            QCOMPARE(label->wrap_length(), 840);
        }
        QTRY_VERIFY(view->widget()->width() <= view->viewport()->width());
    }

    void a_short_aided_array_is_filled_up() {
        AppFixture f;
        f.app().responses_aided.assign(4, "F");
        f.choose("A", "all", "both");
        enter_items(f);
        QCOMPARE(letter_box(f, "aided", 3)->currentText(), QString("F"));
        QCOMPARE(letter_box(f, "aided", 4)->currentIndex(), -1);
        pick(letter_box(f, "aided", 17), 1);
        enter_results(f);
        QCOMPARE(f.app().responses_aided,
                 answers({{0, "F"}, {1, "F"}, {2, "F"}, {3, "F"}, {17, "B"}}));
    }

    void item_labels_wrap_at_seventy_percent_of_the_window_data() {
        QTest::addColumn<int>("window_width");
        QTest::addColumn<int>("wrap");
        QTest::newRow("950") << 950 << 665;
        QTest::newRow("1000") << 1000 << 700;
        QTest::newRow("929") << 929 << 650;
        QTest::newRow("928, raised to the floor") << 928 << 650;
        QTest::newRow("900") << 900 << 650;
    }

    void item_labels_wrap_at_seventy_percent_of_the_window() {
        QFETCH(int, window_width);
        QFETCH(int, wrap);
        AppFixture f;
        f.root().resize(window_width, 650);
        f.choose("A", "all", "unaided");
        enter_items(f);
        for (int i : {0, 17}) {
            auto* label = dynamic_cast<WrapLabel*>(f.find<QLabel>(QString("item_label_%1").arg(i)));
            QCOMPARE(label->wrap_length(), wrap);
        }
        f.root().resize(1400, 650);  // taken at the build only
        settle();
        QCOMPARE(dynamic_cast<WrapLabel*>(f.find<QLabel>("item_label_0"))->wrap_length(), wrap);
    }

    // A font rescale changes the rows' size: the list body keeps its natural size
    // and the scroll range follows it.
    void the_list_body_keeps_its_natural_size() {
        AppFixture f;
        f.choose("A", "all", "both");
        enter_items(f);
        QWidget* body = canvas(f)->widget();
        QCOMPARE(body->size(), body->sizeHint());
        const int height = body->height();
        const int range = canvas(f)->verticalScrollBar()->maximum();

        f.app().font_label.set_size(18);
        QTRY_VERIFY(body->height() > height);
        QTRY_COMPARE(body->size(), body->sizeHint());
        QVERIFY(canvas(f)->verticalScrollBar()->maximum() > range);
    }

    // Where the view is narrower than the rows would like, the item column gives up
    // width: every letter box stays in view, and the columns still line up.
    void letter_boxes_are_never_cut_off_data() {
        QTest::addColumn<int>("window_width");
        QTest::newRow("950") << 950;
        QTest::newRow("900") << 900;
        QTest::newRow("1100") << 1100;
    }

    void letter_boxes_are_never_cut_off() {
        QFETCH(int, window_width);
        AppFixture f;
        f.root().resize(window_width, 650);
        QTRY_COMPARE(f.root().width(), window_width);
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollArea* view = canvas(f);
        QTRY_VERIFY(view->widget()->width() <= view->viewport()->width());
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
        const int aided_left =
            f.find<QWidget>("aided_letter_0")->mapTo(view->widget(), QPoint()).x();
        for (int i = 0; i < 18; ++i) {
            auto* box = f.find<QWidget>(QString("aided_letter_%1").arg(i));
            const QRect in_body(box->mapTo(view->widget(), QPoint()), box->size());
            QVERIFY(in_body.right() < view->viewport()->width());
            QCOMPARE(in_body.left(), aided_left);
        }
        // The wrap length stays what the window gave it.
        auto* label = dynamic_cast<WrapLabel*>(f.find<QLabel>("item_label_0"));
        QCOMPARE(label->wrap_length(), std::max(650, window_width * 7 / 10));
    }

    // The item column is fitted to the view when the view is shown: a page whose
    // rows grew, or whose window narrowed, while another tab was shown still keeps
    // every letter box in view on the next entry, and its column is as wide as on a
    // page built at that size.
    void the_column_is_fitted_when_the_page_shows_again_data() {
        QTest::addColumn<QString>("while_away");
        QTest::newRow("a larger font") << "font";
        QTest::newRow("a narrower window") << "narrower";
    }

    void the_column_is_fitted_when_the_page_shows_again() {
        QFETCH(QString, while_away);
        auto item_column = [](AppFixture& f) { return f.find<QLabel>("item_label_0")->width(); };
        AppFixture f;
        f.root().resize(1100, 650);
        QTRY_COMPARE(f.root().width(), 1100);
        f.choose("A", "all", "both");
        enter_items(f);
        f.select_tab(Tab::patient);
        settle();
        if (while_away == "font") {
            f.app().font_label.set_size(16);
        } else {
            f.root().resize(900, 650);
            QTRY_COMPARE(f.root().width(), 900);
        }
        settle();
        f.select_tab(Tab::items);
        settle();
        QScrollArea* view = canvas(f);
        QTRY_VERIFY(view->widget()->width() <= view->viewport()->width());
        QTRY_VERIFY(!view->horizontalScrollBar()->isVisible());
        for (int i = 0; i < 18; ++i) {
            auto* box = f.find<QWidget>(QString("aided_letter_%1").arg(i));
            QVERIFY(box->mapTo(view->viewport(), QPoint(box->width(), 0)).x() <=
                    view->viewport()->width());
        }

        // A page built at that size.
        AppFixture fresh;
        fresh.root().resize(f.root().size());
        QTRY_COMPARE(fresh.root().size(), f.root().size());
        if (while_away == "font") fresh.app().font_label.set_size(16);
        fresh.choose("A", "all", "both");
        enter_items(fresh);
        QTRY_COMPARE(item_column(f), item_column(fresh));
    }

    // The column is fitted from the rows as they are when it is fitted. Fitted from
    // a size that the body's layout kept for a row from before its letter columns
    // were widened or its label narrowed, it first took a width too wide or too
    // narrow, and was laid out at each before it settled: every width that the
    // shown item labels were laid out at is the one they keep, and it leaves the
    // letter boxes just in view where the column gives up width. Resized to a size
    // its layout kept from before, the body laid its rows out at a width that was
    // never theirs.
    void the_column_is_laid_out_at_one_width_data() {
        QTest::addColumn<int>("window_width");
        QTest::addColumn<int>("label_size");  // 0: the start size
        QTest::addColumn<QString>("before");  // how the page comes to be built
        QTest::newRow("950, first entry") << 950 << 0 << "";
        QTest::newRow("900, first entry") << 900 << 0 << "";
        QTest::newRow("1100, first entry") << 1100 << 0 << "";
        QTest::newRow("950, larger fonts") << 950 << 16 << "";
        QTest::newRow("950, after a change of layout") << 950 << 0 << "layout";
        QTest::newRow("900, after a change of test type") << 900 << 0 << "test type";
    }

    void the_column_is_laid_out_at_one_width() {
        QFETCH(int, window_width);
        QFETCH(int, label_size);
        QFETCH(QString, before);
        AppFixture f;
        f.root().resize(window_width, 650);
        QTRY_COMPARE(f.root().width(), window_width);
        if (label_size > 0) f.app().font_label.set_size(label_size);
        if (before == "layout") {
            f.choose("A", "paged", "both");
            enter_items(f);
        } else if (before == "test type") {
            f.choose("A", "all", "unaided");
            enter_items(f);
        }
        f.select_tab(Tab::patient);
        settle();
        f.choose("A", "all", "both");

        QSet<int> widths;  // of the item labels' column, as each shown label was laid out
        QSet<int> rows;    // as each shown row was laid out
        int built = -1;    // the rows' width before the page was shown
        EventHook watch(nullptr, [&](QObject* target, QEvent* event) {
            auto* widget = qobject_cast<QWidget*>(target);
            if (event->type() != QEvent::Resize || widget == nullptr) return false;
            if (widget->isVisible() && widget->objectName().startsWith("item_label_")) {
                widths.insert(widget->minimumWidth());
            }
            QWidget* parent = widget->parentWidget();
            if (parent != nullptr && parent->objectName() == "all_items_body") {
                if (widget->isVisible()) {
                    rows.insert(widget->width());
                } else {
                    built = widget->width();
                }
            }
            return false;
        });
        qApp->installEventFilter(&watch);
        enter_items(f);
        qApp->removeEventFilter(&watch);

        const int kept = f.find<QLabel>("item_label_0")->minimumWidth();
        QCOMPARE(widths, QSet<int>{kept});
        // Nor were the shown rows laid out at a width that the body's layout still
        // had for them from before: only at the one they were built at and the one
        // they keep.
        rows.remove(built);
        QCOMPARE(rows, QSet<int>{f.find<QLabel>("item_label_0")->parentWidget()->width()});
        QScrollArea* view = canvas(f);
        QWidget* body = view->widget();
        QCOMPARE(body->size(), body->sizeHint());
        auto* label = dynamic_cast<WrapLabel*>(f.find<QLabel>("item_label_0"));
        if (kept < label->wrap_length()) {
            QCOMPARE(body->width(), view->viewport()->width());
        } else {
            QVERIFY(body->width() <= view->viewport()->width());
        }
    }

    // Each heading stands over its column: its left edge at the left edge of the
    // column's item labels or letter boxes, at every window size, after a rescale
    // of the fonts and with the rows scrolled sideways. The headings never overlap
    // and end within the rows.
    void headings_stand_over_their_columns_data() {
        QTest::addColumn<QSize>("window");
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<int>("label_size");  // 0: the start size
        QTest::newRow("950 x 650") << QSize(950, 650) << "both" << 0;
        QTest::newRow("900 x 550") << QSize(900, 550) << "both" << 0;
        QTest::newRow("1920 x 1080") << QSize(1920, 1080) << "both" << 0;
        QTest::newRow("950 x 650, unaided") << QSize(950, 650) << "unaided" << 0;
        QTest::newRow("1920 x 1080, larger fonts") << QSize(1920, 1080) << "both" << 20;
        QTest::newRow("900 x 550, fonts too large for the view") << QSize(900, 550) << "both" << 30;
    }

    void headings_stand_over_their_columns() {
        QFETCH(QSize, window);
        QFETCH(QString, test_type);
        QFETCH(int, label_size);
        AppFixture f;
        f.root().resize(window);
        QTRY_COMPARE(f.root().size(), window);
        f.choose("A", "all", test_type);
        enter_items(f);
        if (label_size > 0) f.app().font_label.set_size(label_size);
        QScrollArea* view = canvas(f);
        QTRY_COMPARE(view->widget()->size(), view->widget()->sizeHint());
        settle();

        QList<std::pair<QString, QString>> columns = {{"heading_item", "item_label_%1"},
                                                      {"heading_unaided", "unaided_letter_%1"}};
        if (test_type == "both")
            columns.append(std::pair<QString, QString>("heading_aided", "aided_letter_%1"));
        QVERIFY(f.find<QLabel>("heading_aided") == nullptr || test_type == "both");
        auto left = [&f](const QWidget* widget) { return widget->mapTo(&f.root(), QPoint()).x(); };
        auto check = [&](const QString& when) {
            int end_of_previous = std::numeric_limits<int>::min();
            for (const auto& [heading_name, column] : columns) {
                auto* heading = f.find<QLabel>(heading_name);
                QVERIFY(heading != nullptr);
                for (int i = 0; i < 18; ++i) {
                    QWidget* below = f.find<QWidget>(column.arg(i));
                    QVERIFY2(std::abs(left(heading) - left(below)) <= 2,
                             qPrintable(QString("%1 %2: %3 over %4 at %5")
                                            .arg(when, heading_name)
                                            .arg(left(heading))
                                            .arg(column.arg(i))
                                            .arg(left(below))));
                }
                QVERIFY2(left(heading) >= end_of_previous, qPrintable(when + " " + heading_name));
                end_of_previous = left(heading) + heading->sizeHint().width();
            }
            QWidget* row = f.find<QWidget>(columns.last().second.arg(0))->parentWidget();
            QVERIFY2(end_of_previous <= left(row) + row->width(), qPrintable(when));
        };
        check("shown");
        QScrollBar* sideways = view->horizontalScrollBar();
        if (sideways->maximum() > 0) {
            sideways->setValue(sideways->maximum());
            settle();
            check("scrolled sideways");
        }
    }

    void the_wheel_scrolls_by_tenths_of_the_view_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<int>("delta");
        QTest::addColumn<int>("units");
        QTest::newRow("+120 over a letter box") << "unaided_letter_2" << 120 << -1;
        QTest::newRow("-360 over a letter box") << "aided_letter_2" << -360 << 3;
        QTest::newRow("+60 over a letter box") << "unaided_letter_2" << 60 << 0;
        QTest::newRow("-119 over an item label") << "item_label_3" << -119 << 0;
        QTest::newRow("-121 over an item label") << "item_label_3" << -121 << 1;
        QTest::newRow("+240 over the scroll bar") << "scroll bar" << 240 << -2;
        QTest::newRow("-120 over the Patient tab") << "tab_patient" << -120 << 1;
        QTest::newRow("+359 over the tab bar") << "notebook" << 359 << -2;
    }

    void the_wheel_scrolls_by_tenths_of_the_view() {
        QFETCH(QString, target);
        QFETCH(int, delta);
        QFETCH(int, units);
        AppFixture f;
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollBar* bar = canvas(f)->verticalScrollBar();
        const int view_height = canvas(f)->viewport()->height();
        QVERIFY(bar->maximum() > 600 + 3 * view_height / 10);
        bar->setValue(600);
        QWidget* widget = target == "scroll bar" ? bar : f.find<QWidget>(target);
        QVERIFY(widget != nullptr);

        QVERIFY(turn_wheel(widget, delta));
        QCOMPARE(bar->value(), 600 + units * view_height / 10);
    }

    // A smooth wheel or a touchpad sends less than a notch at a time: what a turn
    // leaves over is carried to the next one in the same direction. A notched wheel
    // scrolls as it always has.
    void the_wheel_carries_what_a_turn_leaves_over_data() {
        QTest::addColumn<QList<int>>("deltas");
        QTest::addColumn<QList<int>>("units");  // scrolled by each turn
        QTest::newRow("three of -40") << QList<int>{-40, -40, -40} << QList<int>{0, 0, 1};
        QTest::newRow("three of +40") << QList<int>{40, 40, 40} << QList<int>{0, 0, -1};
        QTest::newRow("five of -50")
            << QList<int>{-50, -50, -50, -50, -50} << QList<int>{0, 0, 1, 0, 1};
        QTest::newRow("+359, then +1") << QList<int>{359, 1} << QList<int>{-2, -1};
        QTest::newRow("turned back: -100, +40, +40")
            << QList<int>{-100, 40, 40} << QList<int>{0, 0, 0};
        QTest::newRow("turned back: -100, +120") << QList<int>{-100, 120} << QList<int>{0, -1};
        QTest::newRow("notches: -120, -240, +120")
            << QList<int>{-120, -240, 120} << QList<int>{1, 2, -1};
    }

    void the_wheel_carries_what_a_turn_leaves_over() {
        QFETCH(QList<int>, deltas);
        QFETCH(QList<int>, units);
        AppFixture f;
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollBar* bar = canvas(f)->verticalScrollBar();
        const int view_height = canvas(f)->viewport()->height();
        QVERIFY(bar->maximum() > 600 + 3 * view_height / 10);
        bar->setValue(600);
        int expected = 600;
        for (qsizetype turn = 0; turn < deltas.size(); ++turn) {
            turn_wheel(f.find<QWidget>("item_label_3"), deltas[turn]);
            expected += units[turn] * view_height / 10;
            QCOMPARE(bar->value(), expected);
        }
    }

    void the_wheel_over_a_letter_box_never_changes_its_answer_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<int>("delta");
        QTest::newRow("letter, away") << "B" << 120;
        QTest::newRow("letter, toward") << "B" << -120;
        QTest::newRow("letter, two notches") << "D" << -240;
        QTest::newRow("empty, toward") << "" << -120;
        QTest::newRow("not a letter") << "X" << -120;
    }

    void the_wheel_over_a_letter_box_never_changes_its_answer() {
        QFETCH(QString, stored);
        QFETCH(int, delta);
        AppFixture f;
        f.app().responses_unaided[0] = stored.toStdString();
        f.choose("A", "all", "unaided");
        enter_items(f);
        QComboBox* box = letter_box(f, "unaided", 0);
        const int index = box->currentIndex();
        box->setFocus();
        QSignalSpy activated(box, &QComboBox::activated);

        for (int turn = 0; turn < 3; ++turn) turn_wheel(box, delta);

        QCOMPARE(box->currentIndex(), index);
        QCOMPARE(shown(box), stored);
        QCOMPARE(activated.count(), 0);
        QCOMPARE(f.app().all_unaided_vars[0]->get(), stored);
        enter_results(f);
        QCOMPARE(f.app().responses_unaided[0], stored.toStdString());
    }

    // A combo box elsewhere in the main window shows whether a wheel rule is active:
    // Qt lets the wheel change its entry, the rule does not.
    void the_wheel_rule_lives_exactly_as_long_as_the_page() {
        AppFixture f;
        auto* probe = new QComboBox(f.app().tab_results);
        probe->addItems({"1", "2", "3"});
        probe->setCurrentIndex(1);
        turn_wheel(probe, -120);
        QCOMPARE(probe->currentIndex(), 2);  // Qt's own behaviour, without a page

        f.choose("A", "all", "both");
        enter_items(f);
        enter_items(f);  // a second entry leaves one rule, it does not add one
        QScrollBar* bar = canvas(f)->verticalScrollBar();
        const int step = canvas(f)->viewport()->height() / 10;
        turn_wheel(probe, 120);
        QCOMPARE(probe->currentIndex(), 2);
        QCOMPARE(bar->value(), 0);
        turn_wheel(f.app().tab_results, -120);
        QCOMPARE(bar->value(), step);

        f.app().var_layout.set("paged");
        enter_items(f);
        turn_wheel(probe, 120);
        QCOMPARE(probe->currentIndex(), 1);

        f.app().var_layout.set("all");
        enter_items(f);
        turn_wheel(probe, 120);
        QCOMPARE(probe->currentIndex(), 1);
    }

    // Other windows (a file dialog, the date picker) keep their own wheel while the
    // page is built, and do not scroll it.
    void other_windows_keep_their_wheel() {
        AppFixture f;
        f.choose("A", "all", "both");
        enter_items(f);
        QComboBox other_window;
        other_window.addItems({"1", "2", "3"});
        turn_wheel(&other_window, -120);
        QCOMPARE(other_window.currentIndex(), 1);
        QCOMPARE(canvas(f)->verticalScrollBar()->value(), 0);
    }
};

QTEST_MAIN(ItemsAllTest)
#include "test_items_all.moc"
