// The date picker: where it starts, the month and year boxes, picking a day and OK,
// and closing it without OK.
#include <QAbstractItemModel>
#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

#include "support/app_fixture.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Works the date picker with real clicks and key presses, then compares its widgets, the program's
// variables and the record of message dialogs. open_picker presses the button and collects the
// widgets by object name into a Picker, which the tests then drive, with click_day choosing a cell
// in the calendar's grid. Each test builds its own fixture, so nothing carries over between them.
// The fixture's today is fixed at 12/20/2026, and the expected ages, the newest year listed and
// the limit on future dates rest on it.
struct Picker {
    // Turns null when the dialog is destroyed, which is how the tests see that the picker has
    // gone.
    QPointer<QDialog> dialog;
    // This and the pointers below are plain ones to the dialog's children, so they dangle once the
    // dialog is destroyed. Use them only while the picker is open.
    QComboBox* month = nullptr;
    QComboBox* year = nullptr;
    QCalendarWidget* calendar = nullptr;
    QPushButton* ok = nullptr;
};

// Presses the calendar button of the Patient page, as a user does.
Picker open_picker(AppFixture& f) {
    // The click returns only after the button's handler has. A picker that waited for its own
    // answer would hold the test here.
    QTest::mouseClick(f.find<QPushButton>("dob_calendar_button"), Qt::LeftButton);
    Picker p;
    p.dialog = f.find<QDialog>("dob_picker");
    // With no dialog the other pointers stay null, so a caller should check the dialog before
    // using them.
    if (p.dialog == nullptr) return p;
    p.month = p.dialog->findChild<QComboBox*>("dob_month_combo");
    p.year = p.dialog->findChild<QComboBox*>("dob_year_combo");
    p.calendar = p.dialog->findChild<QCalendarWidget*>("dob_calendar");
    p.ok = p.dialog->findChild<QPushButton*>("dob_ok_button");
    return p;
}

// What the year box shows: its entry, or the year that its list does not hold.
QString year_shown(const QComboBox* combo) {
    // For 1850 the list, which ends at 1900, has no entry: the index is -1 and the placeholder
    // carries "1850".
    return combo->currentIndex() >= 0 ? combo->currentText() : combo->placeholderText();
}

// The name is the one Qt gives the grid inside its calendar widget. The result is null if no such
// child exists.
QTableView* calendar_view(QCalendarWidget* calendar) {
    return calendar->findChild<QTableView*>("qt_calendar_calendarview");
}

// Clicks the cell of `day` on the page shown. Days 15 to 22 appear once on every page.
bool click_day(QCalendarWidget* calendar, int day) {
    QTableView* view = calendar_view(calendar);
    if (view == nullptr) return false;
    const QAbstractItemModel* model = view->model();
    for (int row = 0; row < model->rowCount(); ++row) {
        for (int column = 0; column < model->columnCount(); ++column) {
            const QModelIndex index = model->index(row, column);
            // Matches the text shown, row by row, and takes the first hit. Late and early days can
            // also appear as days of the months around, so a 30 might land in the month before.
            if (model->data(index).toString() == QString::number(day)) {
                // A view takes its mouse events on the viewport, and visualRect gives the cell in
                // the viewport's coordinates.
                QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                                  view->visualRect(index).center());
                return true;
            }
        }
    }
    // No cell shows this day; callers wrap the call in QVERIFY so that the test stops here and not
    // at a later comparison.
    return false;
}

}  // namespace

class DatePickerTest : public QObject {
    Q_OBJECT

private slots:
    void the_picker_opens_without_waiting() {
        AppFixture f;  // today is 12/20/2026
        const Picker p = open_picker(f);
        QVERIFY(p.dialog != nullptr);
        QVERIFY(p.dialog->isVisible());
        QCOMPARE(p.dialog->windowTitle(), QString("Select Date of Birth"));
        QCOMPARE(p.dialog->parentWidget(), &f.root());
        // The dialog blocks the rest of the program's windows, though the call that opened it has
        // already returned.
        QCOMPARE(p.dialog->windowModality(), Qt::ApplicationModal);
        QCOMPARE(QApplication::activeModalWidget(), p.dialog.data());

        QVERIFY(p.month && p.year && p.calendar && p.ok);
        QVERIFY(!p.month->isEditable());
        QVERIFY(!p.year->isEditable());
        const QStringList months = {"January",   "February", "March",    "April",
                                    "May",       "June",     "July",     "August",
                                    "September", "October",  "November", "December"};
        QStringList listed;
        for (int i = 0; i < p.month->count(); ++i) listed << p.month->itemText(i);
        QCOMPARE(listed, months);
        // 127 years with the newest first: index 0 is 2026 and index 126 is 1900.
        QCOMPARE(p.year->count(), 2026 - 1900 + 1);
        for (int i = 0; i < p.year->count(); ++i) {
            QCOMPARE(p.year->itemText(i), QString::number(2026 - i));
        }

        QCOMPARE(p.calendar->selectionMode(), QCalendarWidget::SingleSelection);
        QCOMPARE(p.calendar->verticalHeaderFormat(), QCalendarWidget::NoVerticalHeader);
        // The calendar's own navigation bar is hidden, so the two boxes are what turns the page by
        // month or year.
        QVERIFY(!p.calendar->isNavigationBarVisible());
        QCOMPARE(p.ok->text(), QString("OK"));
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    // Texts that can't be read as a date start the picker at today. Readable ones are followed
    // even when they lie outside the years 1900 to 2026 of the list.
    void the_picker_starts_at_the_entrys_date_data() {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QDate>("start");
        const QDate today(2026, 12, 20);
        QTest::newRow("empty") << "" << today;
        QTest::newRow("not a date") << "13/01/2000" << today;
        // 2001 is no leap year, so the text has the right form but names no day.
        QTest::newRow("no such date") << "02/29/2001" << today;
        // A blank around the whole text makes it unreadable, while the blank that pads a one-digit
        // day two rows below is accepted.
        QTest::newRow("blanks around") << " 03/04/1950 " << today;
        QTest::newRow("one-digit month and day") << "3/4/1950" << QDate(1950, 3, 4);
        QTest::newRow("blank day") << "11/ 5/1950" << QDate(1950, 11, 5);
        QTest::newRow("after today") << "01/15/2030" << QDate(2030, 1, 15);
        QTest::newRow("before 1900") << "07/15/1850" << QDate(1850, 7, 15);
        // 1600 divides by 400 and so is a leap year, which makes this a real day.
        QTest::newRow("long ago") << "02/29/1600" << QDate(1600, 2, 29);
    }

    void the_picker_starts_at_the_entrys_date() {
        QFETCH(QString, dob);
        QFETCH(QDate, start);
        AppFixture f;
        f.app().var_dob.set(dob);
        const Picker p = open_picker(f);
        QCOMPARE(p.calendar->selectedDate(), start);
        QCOMPARE(p.calendar->monthShown(), start.month());
        QCOMPARE(p.calendar->yearShown(), start.year());
        // The C locale gives English month names whatever language the machine uses.
        QCOMPARE(p.month->currentText(), QLocale::c().standaloneMonthName(start.month()));
        QCOMPARE(year_shown(p.year), QString::number(start.year()));
        QCOMPARE(f.app().month_var->get(), p.month->currentText());
        // The variable holds the year as a number, even for 1850, where the box has no entry to
        // select.
        QCOMPARE(f.app().year_var->get(), start.year());
        // Opening reads the entry and changes nothing.
        QCOMPARE(f.app().var_dob.get(), dob);
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    void the_boxes_turn_the_page_but_keep_the_day() {
        AppFixture f;
        f.app().var_dob.set("3/4/1950");
        const Picker p = open_picker(f);
        // The down key on a closed box moves to the next entry, here from March.
        QTest::keyClick(p.month, Qt::Key_Down);  // April
        QCOMPARE(f.app().month_var->get(), QString("April"));
        QCOMPARE(p.calendar->monthShown(), 4);
        QCOMPARE(p.calendar->yearShown(), 1950);
        QTest::keyClick(p.year, Qt::Key_Down);  // the list runs from the newest year
        QCOMPARE(f.app().year_var->get(), 1949);
        QCOMPARE(p.calendar->monthShown(), 4);
        QCOMPARE(p.calendar->yearShown(), 1949);
        // The page now shows April 1949, but turning it doesn't move the selection.
        QCOMPARE(p.calendar->selectedDate(), QDate(1950, 3, 4));

        // OK without a click writes the day selected before, in full.
        QTest::mouseClick(p.ok, Qt::LeftButton);
        QCOMPARE(f.app().var_dob.get(), QString("03/04/1950"));
        // The birthday on March 4 has passed by December 20, so the age is the full 2026 - 1950 =
        // 76.
        QCOMPARE(f.app().var_age.get(), QString("76"));
        QCOMPARE(f.app().dob_entry->text(), QString("03/04/1950"));
        // The dialog may be destroyed only when the event loop runs again, so this polls instead
        // of checking once.
        QTRY_VERIFY(p.dialog.isNull());
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    void a_year_outside_the_list_stays_in_the_box() {
        AppFixture f;
        f.app().var_dob.set("07/15/1850");
        const Picker p = open_picker(f);
        // The page has to turn within 1850 although the year box has no current entry. Reading the
        // year from the box's index would lose it.
        QTest::keyClick(p.month, Qt::Key_Up);  // June
        QCOMPARE(p.calendar->monthShown(), 6);
        QCOMPARE(p.calendar->yearShown(), 1850);
        QCOMPARE(year_shown(p.year), QString("1850"));
        // Choosing a listed year shows it.
        QTest::keyClicks(p.year, "1985");
        QCOMPARE(p.year->currentText(), QString("1985"));
        QCOMPARE(p.calendar->yearShown(), 1985);
        QCOMPARE(p.calendar->monthShown(), 6);
    }

    void the_boxes_follow_the_page_the_calendar_turns_to() {
        AppFixture f;
        f.app().var_dob.set("03/04/1950");
        const Picker p = open_picker(f);
        QTableView* view = calendar_view(p.calendar);
        view->setFocus();
        // Unlike the boxes, the arrow key moves the selected day itself. It crosses into another
        // month, so the calendar turns the page and the boxes have to catch up.
        QTest::keyClick(view, Qt::Key_Up);  // a week back: February 25
        QCOMPARE(p.calendar->selectedDate(), QDate(1950, 2, 25));
        QCOMPARE(p.month->currentText(), QString("February"));
        QCOMPARE(year_shown(p.year), QString("1950"));
        QTest::mouseClick(p.ok, Qt::LeftButton);
        QCOMPARE(f.app().var_dob.get(), QString("02/25/1950"));
    }

    void a_picked_day_is_written_and_checked() {
        AppFixture f;
        // Not a date, so the picker starts at December 20, 2026 and both boxes have to move.
        f.app().var_dob.set("not yet");
        const Picker p = open_picker(f);
        QTest::keyClick(p.month, Qt::Key_Home);  // January
        QTest::keyClicks(p.year, "1985");
        QCOMPARE(p.calendar->yearShown(), 1985);
        // Until this click the selection is still the starting day; the boxes have only brought up
        // January 1985.
        QVERIFY(click_day(p.calendar, 17));
        QCOMPARE(p.calendar->selectedDate(), QDate(1985, 1, 17));
        QTest::mouseClick(p.ok, Qt::LeftButton);
        QCOMPARE(f.app().var_dob.get(), QString("01/17/1985"));
        // January 17 has passed by December 20, so the age is 2026 - 1985 = 41.
        QCOMPARE(f.app().var_age.get(), QString("41"));
        QCOMPARE(f.find<QLineEdit>("age_entry")->text(), QString("41"));
        QTRY_VERIFY(p.dialog.isNull());
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    void a_picked_day_after_today_is_rejected() {
        AppFixture f;  // today is 12/20/2026
        f.app().var_dob.set("3/4/1950");
        // An age is filled in beforehand so that the test can tell clearing it from never writing
        // it.
        f.app().var_age.set("76");
        QString dob_while_open;
        bool picker_open_then = false;
        // Runs while the message is showing, the only time the rejected date can be seen in the
        // variable. Afterwards it is gone.
        f.dialogs().while_open = [&](const DialogCall&) {
            dob_while_open = f.app().var_dob.get();
            picker_open_then = f.find<QDialog>("dob_picker")->isVisible();
        };
        Picker p = open_picker(f);
        QTest::keyClicks(p.year, "2026");
        QTest::keyClick(p.month, Qt::Key_End);  // December
        // December 21 is one day past today, the nearest date that has to be refused.
        QVERIFY(click_day(p.calendar, 21));
        QTest::mouseClick(p.ok, Qt::LeftButton);

        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(f.dialogs().messages().front().title, QString("Invalid date"));
        QCOMPARE(f.dialogs().messages().front().text,
                 QString("Date of birth cannot be after today's date."));
        // The date is written first and checked afterwards, with the picker still open behind the
        // message.
        QCOMPARE(dob_while_open, QString("12/21/2026"));
        QVERIFY(picker_open_then);
        // Both are emptied; the earlier 3/4/1950 and its age don't come back.
        QCOMPARE(f.app().var_dob.get(), QString());
        QCOMPARE(f.app().var_age.get(), QString());
        QTRY_VERIFY(p.dialog.isNull());
    }

    // The limit includes today itself, which gives an age of 0. The empty entry already starts the
    // picker on December 2026, so no page has to be turned.
    void today_can_be_picked() {
        AppFixture f;
        const Picker p = open_picker(f);
        QVERIFY(click_day(p.calendar, 20));
        QTest::mouseClick(p.ok, Qt::LeftButton);
        QCOMPARE(f.app().var_dob.get(), QString("12/20/2026"));
        QCOMPARE(f.app().var_age.get(), QString("0"));
    }

    void closing_the_picker_changes_nothing() {
        AppFixture f;
        // The leading blank makes the text unreadable as a date, so the picker opens on today. It
        // also shows below that closing doesn't tidy the entry.
        f.app().var_dob.set(" 3/4/1950");
        f.app().var_age.set("76");
        const Picker p = open_picker(f);
        // Selects a day without OK, so there is a choice that closing has to drop.
        QVERIFY(click_day(p.calendar, 18));
        p.dialog->close();  // the window's close control
        QTRY_VERIFY(p.dialog.isNull());
        QCOMPARE(f.app().var_dob.get(), QString(" 3/4/1950"));
        QCOMPARE(f.app().var_age.get(), QString("76"));
        QVERIFY(f.dialogs().calls.isEmpty());

        // The next opening starts afresh.
        const Picker again = open_picker(f);
        QVERIFY(again.dialog != nullptr);
        // Today again and not the 18th clicked before: the start comes from the entry, which still
        // can't be read as a date.
        QCOMPARE(again.calendar->selectedDate(), QDate(2026, 12, 20));
    }
};

// Supplies a main that creates the application object and runs each private slot, once per row
// where a data function of the same name exists.
QTEST_MAIN(DatePickerTest)
#include "test_date_picker.moc"
