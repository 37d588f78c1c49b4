// Answering from the keyboard: the letters, Return and Page Up on the
// one-item-per-page page; typing, clearing and the focus moving in reading order,
// kept in view, on the all-items page.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QKeySequence>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include <algorithm>
#include <cctype>

#include "core/questionnaire/constants.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Enters the Items tab from the Patient tab with the focus on a Patient entry, as
// after typing the patient's details.
void enter_items(AppFixture& f) {
    // The tab change starts from a real focus on another page, so the test sees the focus being
    // moved to the Items page rather than merely given to a window that had none.
    f.find<QWidget>("first_name_entry")->setFocus();
    f.select_tab(Tab::items);
    // Runs the events still queued from the tab change before the caller looks at the focus or
    // sends its first key.
    QCoreApplication::processEvents();
}

// A key with modifiers as one number, for the tables.
int with(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    // The key code and the modifier bits share one int: Shift+C is 0x43 with 0x02000000, so
    // 0x02000043. A plain Qt::Key is already such a number with no modifiers, which lets a table
    // mix both; the tests split it again with QKeyCombination::fromCombined.
    return QKeyCombination(modifiers, key).toCombined();
}

// Null when no widget of the application has the keyboard focus, so callers check it before use.
QWidget* focused() { return QApplication::focusWidget(); }
// An empty name stands for no focus, so a comparison with an expected name fails with a readable
// message instead of dereferencing null.
QString focused_name() { return focused() != nullptr ? focused()->objectName() : QString(); }

// Presses `key` where the keyboard focus is.
void press(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    // The target is looked up anew for each key, so a series of presses follows the focus as the
    // page moves it. A failing QVERIFY here returns from this helper only: the test is marked
    // failed, yet the caller goes on to its next line.
    QWidget* target = focused();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, static_cast<Qt::Key>(key), modifiers);
}

// Types one character where the keyboard focus is, as its key with its text.
void type(char character) {
    QWidget* target = focused();
    QVERIFY(target != nullptr);
    QTest::keyClick(target, character);
}

// Whether all of `widget` lies inside the scroll area's visible part.
bool in_view(QScrollArea* canvas, QWidget* widget) {
    // The widget's top left corner is mapped into viewport coordinates, where the scroll position
    // is already accounted for. The whole rectangle must fit, so a widget cut off by a single
    // pixel row counts as out of view.
    const QRect shown(widget->mapTo(canvas->viewport(), QPoint()), widget->size());
    return canvas->viewport()->rect().contains(shown);
}

// Reads the palette, not the pixels. Any window colour other than white counts as the sign of
// focus, so the tests do not depend on one particular tint.
bool tinted(QWidget* column) {
    return column->palette().color(QPalette::Window) != QColor(Qt::white);
}

}  // namespace

// Sends real key events to the Items tab and checks where the focus, the answers, the messages and
// the scroll position end up. Each test, and each row of a table, builds its own AppFixture, so no
// answers carry over. The order of the set-up matters: the window must be active before focus can
// be checked, answers and the item index are put in place before the page is entered, and
// enter_items comes last before the keys. Slots ending in _data fill the table that the slot of
// the same name without that ending reads with QFETCH.
class KeyboardTest : public QObject {
    Q_OBJECT

private slots:
    // ---- One item per page -------------------------------------------------------

    // Each item opens with the focus on its unaided column: on its answer where it
    // has one, else on the first.
    void each_item_opens_on_the_unaided_column() {
        AppFixture f;
        QVERIFY(f.activate());
        // Item 0 has an answer in both columns, so the focus on unaided_3 (D is the fourth letter,
        // index 3) shows that the unaided column wins even when the aided one is answered too.
        // Item 1 has none, so it opens on unaided_0.
        f.app().responses_unaided[0] = "D";
        f.app().responses_aided[0] = "A";
        f.choose("A", "paged", "both");
        enter_items(f);
        QCOMPARE(focused_name(), QString("unaided_3"));
        f.app().go_next_question();
        QCOMPARE(f.app().current_q_index, 1);
        QCOMPARE(focused_name(), QString("unaided_0"));
        QVERIFY(tinted(f.find<QGroupBox>("unaided_box")));
        QVERIFY(!tinted(f.find<QGroupBox>("aided_box")));
    }

    // Eighteen times two letters and Return, either case, and no mouse.
    void a_whole_both_form_from_the_keyboard() {
        AppFixture f;
        QVERIFY(f.activate());
        f.choose("B", "paged", "both");
        enter_items(f);
        Answers unaided(18, "");
        Answers aided(18, "");
        // Both columns run through all seven letters in opposite directions and in mixed case. For
        // i = 8 the unaided key is 'a' + 1 = 'b' and the aided key is 'g' - 1 = 'f', to be stored
        // as B and F; for i = 3 they are 'D' and 'D'.
        for (int i = 0; i < 18; ++i) {
            const char u = static_cast<char>((i % 2 == 0 ? 'a' : 'A') + i % 7);
            const char a = static_cast<char>((i % 3 == 0 ? 'G' : 'g') - i % 7);
            type(u);
            // The unaided letter alone must have moved the focus across; otherwise the next letter
            // would overwrite the unaided answer instead of filling the aided one.
            QCOMPARE(focused()->parentWidget()->objectName(), QString("aided_box"));
            type(a);
            press(Qt::Key_Return);
            // The expected answers are upper case whichever case was typed.
            unaided[i] = std::string(1, static_cast<char>(std::toupper(u)));
            aided[i] = std::string(1, static_cast<char>(std::toupper(a)));
        }
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
        // Return on the last item has no item to go to, so the index stays at 17. Exactly one
        // message in the whole run also shows that none of the seventeen earlier Returns
        // complained of an incomplete item.
        QCOMPARE(f.app().current_q_index, 17);
        QCOMPARE(f.dialogs().calls.size(), qsizetype(1));
        QCOMPARE(f.dialogs().calls[0].title, QString("Items complete"));
    }

    // What each key does on the page, from where the focus is. `keys` is pressed
    // in order; then the item shown, the stored answers of items 1 and 2, the
    // focused widget and the message shown are checked.
    void keys_on_the_one_item_per_page_page_data() {
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<int>("start");  // the item index shown first
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<int>("item");
        // The two answers are joined by a comma: "C," is C on item 1 and nothing on item 2, ",B"
        // is the reverse, and "," means neither is answered.
        QTest::addColumn<QString>("unaided");  // the stored answers of items 1 and 2
        QTest::addColumn<QString>("aided");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<QString>("message");
        const int shift_c = with(Qt::Key_C, Qt::ShiftModifier);
        QTest::newRow("a letter answers the unaided column only")
            << "unaided" << 0 << QList<int>{Qt::Key_C} << 0 << "C,"
            << ","
            << "unaided_2"
            << "";
        QTest::newRow("a second letter changes it")
            << "unaided" << 0 << QList<int>{Qt::Key_C, shift_c, Qt::Key_F} << 0 << "F,"
            << ","
            << "unaided_5"
            << "";
        // B answers the unaided column and moves the focus to the aided one. E answers there and
        // the focus stays, so A replaces E and the unaided B is untouched.
        QTest::newRow("unaided, then aided, then the aided again")
            << "both" << 0 << QList<int>{Qt::Key_B, Qt::Key_E, Qt::Key_A} << 0 << "B,"
            << "A,"
            << "aided_0"
            << "";
        QTest::newRow("Return presses Next")
            << "unaided" << 0 << QList<int>{Qt::Key_G, Qt::Key_Return} << 1 << "G,"
            << ","
            << "unaided_0"
            << "";
        QTest::newRow("Enter on the keypad too")
            << "unaided" << 0 << QList<int>{Qt::Key_G, with(Qt::Key_Enter, Qt::KeypadModifier)} << 1
            << "G,"
            << ","
            << "unaided_0"
            << "";
        // D has already moved the focus to the aided column, which is still empty when Return
        // comes. The item stays, the answer D is kept and the focus waits on the first aided
        // choice.
        QTest::newRow("Return with the aided column missing")
            << "both" << 0 << QList<int>{Qt::Key_D, Qt::Key_Return} << 0 << "D,"
            << ","
            << "aided_0"
            << "Incomplete item";
        // Starts on the second item, so B is stored as ",B". Its aided column is still empty, yet
        // going back raises no message: only going forward asks for a complete item.
        QTest::newRow("Page Up presses Previous")
            << "both" << 1 << QList<int>{Qt::Key_B, Qt::Key_PageUp} << 0 << ",B"
            << ","
            << "unaided_0"
            << "";
        QTest::newRow("Page Up on the first item does nothing")
            << "unaided" << 0 << QList<int>{Qt::Key_PageUp} << 0 << ","
            << ","
            << "unaided_0"
            << "";
        // H is the first letter past the valid A to G. C and A are valid letters, but with Ctrl or
        // Alt held they must not count as answers.
        QTest::newRow("other keys do nothing")
            << "both" << 0
            << QList<int>{Qt::Key_H, Qt::Key_Z, Qt::Key_1, with(Qt::Key_C, Qt::ControlModifier),
                          with(Qt::Key_A, Qt::AltModifier)}
            << 0 << ","
            << ","
            << "unaided_0"
            << "";
    }

    // The start index is set before the page is entered, so the page opens on that item. The keys
    // then go one by one to whatever has the focus at that moment, and only the end state is
    // compared. For the message, that is the title of the last dialog, or an empty string if none
    // was shown.
    void keys_on_the_one_item_per_page_page() {
        QFETCH(QString, test_type);
        QFETCH(int, start);
        QFETCH(QList<int>, keys);
        QFETCH(int, item);
        QFETCH(QString, unaided);
        QFETCH(QString, aided);
        QFETCH(QString, focus);
        QFETCH(QString, message);
        AppFixture f;
        QVERIFY(f.activate());
        f.app().current_q_index = start;
        f.choose("A", "paged", test_type);
        enter_items(f);
        for (int key : keys) {
            const auto combination = QKeyCombination::fromCombined(key);
            press(combination.key(), combination.keyboardModifiers());
        }
        QCOMPARE(f.app().current_q_index, item);
        const auto& u = f.app().responses_unaided;
        const auto& a = f.app().responses_aided;
        QCOMPARE(QString::fromStdString(u[0] + "," + u[1]), unaided);
        QCOMPARE(QString::fromStdString(a[0] + "," + a[1]), aided);
        QCOMPARE(focused_name(), focus);
        QCOMPARE(f.dialogs().calls.isEmpty() ? QString() : f.dialogs().calls.last().title, message);
    }

    // Return presses the navigation button that has the focus.
    void return_on_a_focused_button_presses_it() {
        AppFixture f;
        QVERIFY(f.activate());
        f.app().current_q_index = 4;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        // Elsewhere on the page Return presses Next. Item index 4 is unanswered here, so a press
        // of Next would show up as a message or a different index; instead the index drops to 3
        // with no message.
        f.find<QPushButton>("btn_prev")->setFocus(Qt::TabFocusReason);
        press(Qt::Key_Return);
        QCOMPARE(f.app().current_q_index, 3);
        QCOMPARE(focused_name(), QString("unaided_0"));
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    // The column with the focus shows it; the other does not.
    void the_focused_column_shows_it() {
        AppFixture f;
        QVERIFY(f.activate());
        f.choose("A", "paged", "both");
        enter_items(f);
        auto* unaided = f.find<QGroupBox>("unaided_box");
        auto* aided = f.find<QGroupBox>("aided_box");
        QVERIFY(tinted(unaided) && !tinted(aided));
        // The letter answers the unaided column and so moves the focus, and the tint must go with
        // it. A focused navigation button belongs to neither column, so after that both are plain.
        press(Qt::Key_A);
        QVERIFY(!tinted(unaided) && tinted(aided));
        f.find<QPushButton>("btn_next")->setFocus(Qt::TabFocusReason);
        QVERIFY(!tinted(unaided) && !tinted(aided));
    }

    // ---- All items ------------------------------------------------------------------

    // A letter answers the focused box at once and moves on in reading order; the
    // last box keeps the focus.
    void a_typed_letter_answers_and_moves_on_data() {
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("focus");  // after each letter
        // From unaided box 2, c moves across to aided 2, E down to unaided 3 and a across to aided
        // 3: a row is finished before the next one starts.
        QTest::newRow("both") << "both"
                              << "unaided_letter_2"
                              << "cEa"
                              << QStringList{"aided_letter_2", "unaided_letter_3",
                                             "aided_letter_3"};
        // With only one column the move goes straight down. g moves from box 16 to 17, the last; B
        // and then d both land there, so each later letter replaces the answer before it.
        QTest::newRow("unaided only")
            << "unaided"
            << "unaided_letter_16"
            << "gBd" << QStringList{"unaided_letter_17", "unaided_letter_17", "unaided_letter_17"};
        QTest::newRow("the last box") << "both"
                                      << "aided_letter_17"
                                      << "F" << QStringList{"aided_letter_17"};
    }

    void a_typed_letter_answers_and_moves_on() {
        QFETCH(QString, test_type);
        QFETCH(QString, start);
        QFETCH(QString, typed);
        QFETCH(QStringList, focus);
        AppFixture f;
        QVERIFY(f.activate());
        f.choose("A", "all", test_type);
        enter_items(f);
        f.find<QWidget>(start)->setFocus(Qt::MouseFocusReason);
        for (qsizetype i = 0; i < typed.size(); ++i) {
            // The box is kept before the key is sent, because the letter moves the focus away and
            // the answer has to be checked on the box that received it.
            auto* box = qobject_cast<QComboBox*>(focused());
            QVERIFY(box != nullptr);
            const QString letter = typed.mid(i, 1).toUpper();
            type(typed[i].toLatin1());
            QCOMPARE(box->currentText(), letter);
            // Takes everything after the second underscore: "aided_letter_2" gives 2 and
            // "unaided_letter_16" gives 16.
            const int index = box->objectName().section('_', 2).toInt();
            // The test has to be for "unaided" at the start of the name; looking for "aided"
            // anywhere would match both columns.
            const Answers& stored = box->objectName().startsWith("unaided")
                                        ? f.app().responses_unaided
                                        : f.app().responses_aided;
            QCOMPARE(QString::fromStdString(stored[index]), letter);  // stored at once
            QCOMPARE(focused_name(), focus[i]);
        }
    }

    // Other letters and digits neither answer, move nor build the list.
    void other_keys_leave_the_box_alone() {
        AppFixture f;
        QVERIFY(f.activate());
        f.app().responses_unaided[5] = "B";
        f.choose("A", "all", "both");
        enter_items(f);
        QComboBox* box = letter_box(f, "unaided", 5);
        box->setFocus(Qt::MouseFocusReason);
        for (char character : {'h', 'Z', '7', 'x'}) type(character);
        press(Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(focused(), box);
        QCOMPARE(box->currentText(), QString("B"));
        QCOMPARE(f.app().responses_unaided, answers({{5, "B"}}));
        // A combo box creates its list view on first demand, so finding none shows that no key
        // tried to open it. Calling box->view() in this test would create the view and defeat the
        // check.
        QVERIFY(box->findChild<QAbstractItemView*>() == nullptr);
    }

    // The keys a combo box steps its answer with change no answer here, and mark
    // nothing changed: Up and Down move to the box above or below in its column;
    // Page Up, Page Down, Home and End scroll the page, the focus staying.
    void navigation_keys_never_change_an_answer_data() {
        QTest::addColumn<QString>("start");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("focus");     // after the key
        QTest::addColumn<QString>("scrolled");  // "top", "bottom", "up", "down"; none: not checked
        const auto keypad = Qt::KeypadModifier;
        QTest::newRow("Down on an empty box")
            << "aided_letter_4" << int(Qt::Key_Down) << "aided_letter_5"
            << "";
        QTest::newRow("Down on an answered box")
            << "unaided_letter_4" << int(Qt::Key_Down) << "unaided_letter_5"
            << "";
        QTest::newRow("Down on the keypad")
            << "unaided_letter_4" << with(Qt::Key_Down, keypad) << "unaided_letter_5"
            << "";
        QTest::newRow("Up") << "aided_letter_4" << int(Qt::Key_Up) << "aided_letter_3"
                            << "";
        QTest::newRow("Up on the first box")
            << "unaided_letter_0" << int(Qt::Key_Up) << "unaided_letter_0"
            << "";
        QTest::newRow("Down on the last box")
            << "aided_letter_17" << int(Qt::Key_Down) << "aided_letter_17"
            << "";
        // With a modifier held, Up and Down must leave the focus where it is as well as the
        // answer. Alt+Down has no row here because it opens the list, which
        // the_list_opens_for_a_deliberate_pick covers.
        for (const auto modifier : {Qt::ControlModifier, Qt::ShiftModifier, Qt::AltModifier}) {
            const QByteArray name = QKeySequence(modifier).toString().toUtf8();
            QTest::newRow(name + "Up")
                << "unaided_letter_4" << with(Qt::Key_Up, modifier) << "unaided_letter_4"
                << "";
            if (modifier != Qt::AltModifier) {
                QTest::newRow(name + "Down")
                    << "unaided_letter_4" << with(Qt::Key_Down, modifier) << "unaided_letter_4"
                    << "";
            }
        }
        QTest::newRow("Page Down")
            << "unaided_letter_0" << int(Qt::Key_PageDown) << "unaided_letter_0"
            << "down";
        QTest::newRow("Page Up") << "aided_letter_17" << int(Qt::Key_PageUp) << "aided_letter_17"
                                 << "up";
        QTest::newRow("End on an empty box")
            << "aided_letter_0" << int(Qt::Key_End) << "aided_letter_0"
            << "bottom";
        QTest::newRow("Ctrl+End") << "unaided_letter_4" << with(Qt::Key_End, Qt::ControlModifier)
                                  << "unaided_letter_4"
                                  << "bottom";
        QTest::newRow("Home") << "aided_letter_17" << int(Qt::Key_Home) << "aided_letter_17"
                              << "top";
    }

    void navigation_keys_never_change_an_answer() {
        QFETCH(QString, start);
        QFETCH(int, key);
        QFETCH(QString, focus);
        QFETCH(QString, scrolled);
        AppFixture f;
        // The window size is fixed so that the eighteen rows do not fit and the page has something
        // to scroll.
        f.root().resize(950, 650);
        QVERIFY(f.activate());
        // The rows rely on these answers: unaided box 4 is answered while aided box 4 is empty,
        // and both last boxes hold a letter that a wrongly handled key could step away from.
        f.app().responses_unaided = answers({{0, "C"}, {4, "B"}, {17, "G"}});
        f.app().responses_aided = answers({{3, "A"}, {17, "D"}});
        const Answers unaided = f.app().responses_unaided;
        const Answers aided = f.app().responses_aided;
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollArea* canvas = f.find<QScrollArea>("all_items_canvas");
        QTRY_VERIFY(canvas->widget()->width() <= canvas->viewport()->width());  // laid out
        // Takes the present state as the saved one, so that unsaved_changes at the end speaks for
        // the key alone and not for the set-up.
        f.app()._mark_in_step_with_file();
        f.find<QWidget>(start)->setFocus(Qt::MouseFocusReason);
        QScrollBar* bar = canvas->verticalScrollBar();
        // The range must exceed one page step, or Page Down from the top would land on the same
        // spot as End and the two could not be told apart.
        QVERIFY(bar->maximum() > bar->pageStep());
        // Read after the focus is set, since focusing a box low on the page has already scrolled
        // it into view.
        const int before = bar->value();

        const auto combination = QKeyCombination::fromCombined(key);
        press(combination.key(), combination.keyboardModifiers());

        QCOMPARE(focused_name(), focus);
        QCOMPARE(f.app().responses_unaided, unaided);
        QCOMPARE(f.app().responses_aided, aided);
        // The values held for the boxes are compared as well as the stored answers, so a key that
        // changed only one of the two is caught. Comparing the pointer with all_unaided_vars picks
        // the matching expected column.
        for (const auto* holders : {&f.app().all_unaided_vars, &f.app().all_aided_vars}) {
            for (std::size_t i = 0; i < holders->size(); ++i) {
                const Answers& column = holders == &f.app().all_unaided_vars ? unaided : aided;
                QCOMPARE((*holders)[i]->get(), QString::fromStdString(column[i]));
            }
        }
        QVERIFY(!f.app().unsaved_changes);
        // The list view may exist by now, but it must not be open.
        QVERIFY(focused()->findChild<QAbstractItemView*>() == nullptr ||
                !focused()->findChild<QAbstractItemView*>()->isVisible());
        if (scrolled == "top") QCOMPARE(bar->value(), 0);
        if (scrolled == "bottom") QCOMPARE(bar->value(), bar->maximum());
        // A page step is clamped to the ends of the range, in both directions.
        if (scrolled == "down")
            QCOMPARE(bar->value(), std::min(before + bar->pageStep(), bar->maximum()));
        if (scrolled == "up") QCOMPARE(bar->value(), std::max(before - bar->pageStep(), 0));
        // Without this a row that already started at its target would pass although the key did
        // nothing.
        if (!scrolled.isEmpty()) QVERIFY(bar->value() != before);
        // A box reached by moving the focus must be visible. The scrolling keys are exempt: they
        // move the page while the focus stays, so the focused box may leave the view.
        QVERIFY2(in_view(canvas, focused()) || !scrolled.isEmpty(), qPrintable(focused_name()));
    }

    // Alt+Down, F4 and Space open the list; the letter picked from it is the answer.
    void the_list_opens_for_a_deliberate_pick_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Alt+Down") << with(Qt::Key_Down, Qt::AltModifier);
        QTest::newRow("F4") << int(Qt::Key_F4);
        QTest::newRow("Space") << int(Qt::Key_Space);
    }

    void the_list_opens_for_a_deliberate_pick() {
        QFETCH(int, key);
        AppFixture f;
        QVERIFY(f.activate());
        f.choose("A", "all", "both");
        enter_items(f);
        QComboBox* box = letter_box(f, "aided", 2);
        box->setFocus(Qt::MouseFocusReason);
        const auto combination = QKeyCombination::fromCombined(key);
        press(combination.key(), combination.keyboardModifiers());
        // Asking for the view creates it if need be but does not open it, so its visibility still
        // depends on the key just pressed.
        QAbstractItemView* list = box->view();
        QTRY_VERIFY(list->isVisible());
        QCOMPARE(f.app().responses_aided, Answers(18, ""));  // opening picks nothing
        // Row 5 has to be F, which holds only while the list starts at A with no blank entry above
        // it. Moving to the row is not yet the pick; Return confirms it and closes the list.
        list->setCurrentIndex(list->model()->index(5, 0));
        QTest::keyClick(list, Qt::Key_Return);
        QTRY_VERIFY(!list->isVisible());
        QCOMPARE(f.app().responses_aided, answers({{2, "F"}}));
        QVERIFY(f.app().unsaved_changes);
    }

    // Delete or Backspace clears an answer, a letter or a stored text that is not
    // one, and the clearing is stored at once; the focus stays.
    void delete_or_backspace_clears_the_answer_data() {
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("stored");
        QTest::newRow("Delete, a letter") << int(Qt::Key_Delete) << "E";
        QTest::newRow("Backspace, a letter") << int(Qt::Key_Backspace) << "E";
        // A stored text that is not a valid letter is still shown by its box, so it must be
        // possible to clear it from the keyboard too.
        QTest::newRow("Delete, not a letter") << int(Qt::Key_Delete) << "x9";
        QTest::newRow("Backspace, nothing") << int(Qt::Key_Backspace) << "";
    }

    void delete_or_backspace_clears_the_answer() {
        QFETCH(int, key);
        QFETCH(QString, stored);
        AppFixture f;
        QVERIFY(f.activate());
        // The C on the next item is there to show that clearing touches one answer only.
        f.app().responses_aided = answers({{3, stored.toStdString()}, {4, "C"}});
        f.choose("A", "all", "both");
        enter_items(f);
        QComboBox* box = letter_box(f, "aided", 3);
        QCOMPARE(shown(box), stored);
        box->setFocus(Qt::MouseFocusReason);
        press(key);
        QCOMPARE(shown(box), QString());
        // A cleared answer equals one that was never given: an empty string, not some separate
        // mark.
        QCOMPARE(f.app().responses_aided, answers({{4, "C"}}));
        QCOMPARE(focused(), box);

        f.select_tab(Tab::patient);  // the cleared answer stands after a rebuild
        enter_items(f);
        QCOMPARE(shown(letter_box(f, "aided", 3)), QString());
        QCOMPARE(letter_box(f, "aided", 4)->currentText(), QString("C"));
    }

    // The focused letter box shows it however the focus came, and stops showing it
    // once the focus moves on.
    void the_focused_letter_box_shows_it() {
        AppFixture f;
        QVERIFY(f.activate());
        f.app().responses_unaided[0] = "B";
        f.choose("A", "all", "both");
        enter_items(f);
        QComboBox* box = letter_box(f, "unaided", 0);
        // Taken while the focus is elsewhere, as the picture to compare with later.
        const QImage plain = box->grab().toImage();
        box->setFocus(Qt::OtherFocusReason);
        QVERIFY(box->grab().toImage() != plain);
        // Types the letter the box already holds. The answer and its text stay the same, so once
        // the focus has moved on, any remaining difference between the pictures could come only
        // from the focus display.
        type('b');
        QCOMPARE(focused(), letter_box(f, "aided", 0));
        QCOMPARE(box->grab().toImage(), plain);
    }

    // Down the whole page by letters, by Tab, and back up by Shift+Tab: the
    // focused box and its row stay in view.
    void the_focused_box_stays_in_view_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("letters") << "letters";
        QTest::newRow("Tab") << "tab";
        QTest::newRow("Shift+Tab") << "backtab";
    }

    void the_focused_box_stays_in_view() {
        QFETCH(QString, how);
        AppFixture f;
        f.root().resize(950, 650);
        QVERIFY(f.activate());
        f.choose("A", "all", "both");
        enter_items(f);
        QScrollArea* canvas = f.find<QScrollArea>("all_items_canvas");
        QTRY_VERIFY(canvas->widget()->width() <= canvas->viewport()->width());  // laid out
        // Reading order, row by row: unaided 0, aided 0, unaided 1 and so on, 36 names in all.
        // Shift+Tab walks the same list reversed, starting from the bottom of the page.
        QStringList order;
        for (int i = 0; i < 18; ++i)
            order << QString("unaided_letter_%1").arg(i) << QString("aided_letter_%1").arg(i);
        if (how == "backtab") {
            std::reverse(order.begin(), order.end());
            canvas->verticalScrollBar()->setValue(canvas->verticalScrollBar()->maximum());
        }
        f.find<QWidget>(order.front())->setFocus(Qt::MouseFocusReason);
        for (const QString& name : order) {
            // Each box is checked before its key is sent, so where the key pressed on the last box
            // leads is not checked.
            QCOMPARE(focused_name(), name);
            QVERIFY2(in_view(canvas, focused()), qPrintable(name));
            // The parent is the whole row, so scrolling just far enough to show the box itself
            // would not be enough.
            QVERIFY2(in_view(canvas, focused()->parentWidget()), qPrintable(name + " row"));
            if (how == "letters") {
                type('d');
            } else {
                press(how == "tab" ? Qt::Key_Tab : Qt::Key_Backtab);
            }
        }
        // Tab and Shift+Tab only move, so there are answers to compare only for the letters: one D
        // for each of the 36 boxes.
        if (how == "letters") {
            QCOMPARE(f.app().responses_unaided, Answers(18, "D"));
            QCOMPARE(f.app().responses_aided, Answers(18, "D"));
        }
    }
};

// Supplies a main that creates the application object and runs the test slots. The class is
// declared in a .cpp file, so its moc output has to be included here for Q_OBJECT to link.
QTEST_MAIN(KeyboardTest)
#include "test_keyboard.moc"
