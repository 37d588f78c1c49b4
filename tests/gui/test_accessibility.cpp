// What a screen reader and a keyboard-only user get: a spoken name for every
// input, choice and button, the letter boxes and the date picker's boxes spoken
// by what they ask and what they hold, and the one-item-per-page page answered
// and moved on without the mouse.
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QtTest>

#include "core/questionnaire/constants.h"
#include "gui/app/qt_text.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Asks Qt's accessibility interface of the real widgets for the role, name, value and description
// they give, and compares these with the texts expected. Each test starts its own AppFixture,
// chooses form, layout and columns, selects the tab and then looks widgets up by object name. Two
// helpers read a widget and a third lists the controls without a name. The last test goes through
// a page by key presses alone and checks the focus after each step as well as the stored answers.
QString spoken_name(QWidget* widget) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
    return accessible != nullptr ? accessible->text(QAccessible::Name).trimmed() : QString();
}

// What a screen reader reads of `widget`: its role, name, value and description.
struct Spoken {
    // These defaults are also what spoken gives for an object without an accessible interface, so
    // such an object fails the comparison of its role instead of crashing the test.
    QAccessible::Role role = QAccessible::NoRole;
    QString name;
    QString value;
    QString description;
};

// The texts are returned untrimmed, unlike in spoken_name, so the comparisons also catch stray
// spaces.
Spoken spoken(QObject* object) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(object);
    if (accessible == nullptr) return {};
    return {accessible->role(), accessible->text(QAccessible::Name),
            accessible->text(QAccessible::Value), accessible->text(QAccessible::Description)};
}

// Every entry, button and letter box under `page` that has no spoken name.
QStringList unnamed_controls(QWidget* page) {
    QStringList unnamed;
    QList<QWidget*> controls;
    for (auto* w : page->findChildren<QLineEdit*>()) {
        // The entry inside an editable drop-down box is passed over, as the box around it is
        // listed below and is what must have the name.
        if (qobject_cast<QComboBox*>(w->parentWidget()) == nullptr) controls << w;
    }
    // Radio buttons, check boxes and push buttons all derive from this class, so one search finds
    // them. It goes through all levels below the page and takes in hidden widgets too.
    for (auto* w : page->findChildren<QAbstractButton*>()) controls << w;
    for (auto* w : page->findChildren<QComboBox*>()) controls << w;
    for (QWidget* control : controls) {
        if (spoken_name(control).isEmpty()) {
            // Class and object name together let a failure be traced to its widget, even when the
            // object name is empty.
            unnamed << control->metaObject()->className() + QString(" ") + control->objectName();
        }
    }
    return unnamed;
}

}  // namespace

class AccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void every_control_has_a_spoken_name_data() {
        QTest::addColumn<QString>("layout");
        QTest::newRow("one item per page") << "paged";
        QTest::newRow("all items") << "all";
    }

    void every_control_has_a_spoken_name() {
        QFETCH(QString, layout);
        AppFixture f;
        // The layout is chosen before the items tab is selected, so that the tab comes up in the
        // layout of this row.
        f.choose("A", layout, "both");
        f.select_tab(Tab::items);
        for (QWidget* page :
             {f.app().tab_patient, f.app().tab_items, f.app().tab_results, f.app().tab_load}) {
            const QStringList unnamed = unnamed_controls(page);
            QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join(", ")));
        }
    }

    void entries_are_named_by_their_labels() {
        AppFixture f;
        const QList<std::pair<QString, QString>> entries = {{"first_name_entry", "First Name"},
                                                            {"last_name_entry", "Last Name"},
                                                            {"test_date_entry", "Test Date"},
                                                            {"dob_entry", "Date of Birth"},
                                                            {"age_entry", "Age"},
                                                            {"clinician_entry", "Clinician"}};
        for (const auto& [name, label] : entries) {
            auto* entry = f.find<QLineEdit>(name);
            QVERIFY2(entry != nullptr, qPrintable(name));
            // Only the start is compared, so an entry may say more after its label, such as a hint
            // on the format.
            QVERIFY2(spoken_name(entry).startsWith(label), qPrintable(spoken_name(entry)));
        }
    }

    // A letter box is spoken by its item and column followed by its answer with its
    // meaning, and described by its item; asking builds no drop-down list.
    void letter_boxes_speak_their_item_and_answer_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("value");
        // The index counts from 0 and the spoken item from 1, so index 2 is Item 3.
        QTest::newRow("unaided G") << "unaided" << 2 << "G"
                                   << "Item 3, unaided answer"
                                   << "G, Never (1%)";
        QTest::newRow("aided A") << "aided" << 0 << "A"
                                 << "Item 1, aided answer"
                                 << "A, Always (99%)";
        QTest::newRow("aided D") << "aided" << 9 << "D"
                                 << "Item 10, aided answer"
                                 << "D, Half-the-time (50%)";
        QTest::newRow("no answer") << "unaided" << 17 << ""
                                   << "Item 18, unaided answer"
                                   << "No answer";
        // A stored answer that is none of the letters is spoken as it stands, with no meaning
        // added.
        QTest::newRow("not a letter") << "aided" << 5 << "x"
                                      << "Item 6, aided answer"
                                      << "x";
    }

    void letter_boxes_speak_their_item_and_answer() {
        QFETCH(QString, column);
        QFETCH(int, index);
        QFETCH(QString, stored);
        QFETCH(QString, name);
        QFETCH(QString, value);
        AppFixture f;
        // A reference, so that the answer is written into the program's own list and not into a
        // copy. It is stored before the page is opened, and the box has to pick it up from there.
        Answers& answers =
            column == "unaided" ? f.app().responses_unaided : f.app().responses_aided;
        answers[static_cast<std::size_t>(index)] = stored.toStdString();
        f.choose("A", "all", "both");
        f.select_tab(Tab::items);
        QComboBox* box = letter_box(f, column, index);
        const Spoken heard = spoken(box);
        QCOMPARE(heard.role, QAccessible::ComboBox);
        // The name carries the answer as well, for example "Item 3, unaided answer, G, Never
        // (1%)", while the value holds just the part after the column.
        QCOMPARE(heard.name, name + ", " + value);
        QCOMPARE(heard.value, value);
        QCOMPARE(heard.description, qtext(FORM_A_QUESTIONS[static_cast<std::size_t>(index)]));
        // These two checks must come after the name, value and description have been asked for:
        // they show that none of those questions created the list. Asking earlier would prove
        // nothing.
        QCOMPARE(QAccessible::queryAccessibleInterface(box)->childCount(), 0);
        QVERIFY(box->findChild<QAbstractItemView*>() == nullptr);
    }

    // The page shown again under the other form describes each box by the item now
    // beside it.
    void letter_boxes_follow_the_form() {
        AppFixture f;
        f.choose("A", "all", "both");
        f.select_tab(Tab::items);
        QComboBox* box = letter_box(f, "aided", 7);
        // The form is changed while another tab is in front, so the items page has to catch up
        // when it is selected again.
        f.select_tab(Tab::patient);
        f.app().var_form.set("B");
        f.select_tab(Tab::items);
        // The same pointer means that the widget was kept. Its description must therefore have
        // been renewed, and can't be right merely because a new box was built.
        QCOMPARE(letter_box(f, "aided", 7), box);  // the same page, shown again
        QCOMPARE(spoken(box).description, qtext(FORM_B_QUESTIONS[7]));
    }

    // The spoken answer follows every change; the open list speaks each entry with
    // its meaning, as the list shows it.
    void the_spoken_answer_follows_the_box() {
        AppFixture f;
        f.choose("B", "all", "unaided");
        f.select_tab(Tab::items);
        QComboBox* box = letter_box(f, "unaided", 4);
        box->setFocus();
        // The small letter c chooses C, so the key works without Shift.
        QTest::keyClick(box, 'c');
        QCOMPARE(spoken(box).value, QString("C, Generally (75%)"));
        QCOMPARE(spoken(box).name, QString("Item 5, unaided answer, C, Generally (75%)"));
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Delete);
        QCOMPARE(spoken(box).value, QString("No answer"));
        QCOMPARE(spoken(box).name, QString("Item 5, unaided answer, No answer"));

        // Only now does the box have a child to report: the open list. The earlier test finds none
        // while the list has not been opened.
        box->showPopup();
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(accessible->childCount(), 1);
        QAccessibleInterface* list = accessible->child(0);
        // The list must exist and offer a table interface before the loop reads cells through it;
        // without this check a missing one would crash the test.
        QVERIFY(list != nullptr && list->tableInterface() != nullptr);
        // The way down and the way back must agree: the child found at 0 gives 0 when its index is
        // asked.
        QCOMPARE(accessible->indexOfChild(list), 0);
        QStringList entries;
        for (int row = 0; row < ANSWER_STEPS; ++row) {
            entries << list->tableInterface()->cellAt(row, 0)->text(QAccessible::Name);
        }
        // Comparing the whole list checks the order and the number of entries along with their
        // texts.
        QCOMPARE(entries,
                 QStringList({"A, Always (99%)", "B, Almost Always (87%)", "C, Generally (75%)",
                              "D, Half-the-time (50%)", "E, Occasionally (25%)", "F, Seldom (12%)",
                              "G, Never (1%)"}));
        box->hidePopup();
    }

    // The date picker's boxes are spoken by what they ask, their value the month or
    // the year shown, also a year before the list's first.
    void date_picker_boxes_speak_their_names_data() {
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("month");
        QTest::addColumn<QString>("year");
        QTest::newRow("a date of birth") << "03/15/1980"
                                         << "March"
                                         << "1980";
        // Without a date of birth the picker opens on the current month, so this row holds only
        // while the program's today lies in December 2026.
        QTest::newRow("none: today") << ""
                                     << "December"
                                     << "2026";
        QTest::newRow("before 1900") << "07/04/1890"
                                     << "July"
                                     << "1890";
    }

    void date_picker_boxes_speak_their_names() {
        QFETCH(QString, dob);
        QFETCH(QString, month);
        QFETCH(QString, year);
        AppFixture f;
        // The date is set before the picker is opened, as the picker takes its first month and
        // year from it.
        f.app().var_dob.set(dob);
        f.app().open_dob_calendar();
        auto* picker = f.find<QDialog>("dob_picker");
        QVERIFY(picker != nullptr);
        const Spoken month_box = spoken(picker->findChild<QComboBox*>("dob_month_combo"));
        const Spoken year_box = spoken(picker->findChild<QComboBox*>("dob_year_combo"));
        QCOMPARE(month_box.role, QAccessible::ComboBox);
        QCOMPARE(month_box.name, "Month, " + month);
        QCOMPARE(month_box.value, month);
        QCOMPARE(year_box.name, "Year, " + year);
        QCOMPARE(year_box.value, year);
        picker->close();
    }

    // Each column of the one-item-per-page page is named with its item and carries
    // the item's text; the question is read as shown.
    void paged_columns_name_their_item() {
        AppFixture f;
        f.choose("A", "paged", "both");
        f.select_tab(Tab::items);
        for (int k : {0, 1}) {
            // The second pass answers A in both columns of item 1 and moves on, then repeats the
            // same checks for item 2. This shows that names and descriptions change with the item
            // and aren't set once.
            if (k == 1) {
                f.app().var_paged_unaided->set(0);
                f.app().var_paged_aided->set(0);
                f.app().go_next_question();
            }
            const QString item = qtext(FORM_A_QUESTIONS[static_cast<std::size_t>(k)]);
            for (const QString column : {"unaided", "aided"}) {
                // The object name is made from the column, giving unaided_box and aided_box, and
                // the same small-letter word appears in the spoken name.
                const Spoken box = spoken(f.find<QGroupBox>(column + "_box"));
                QCOMPARE(box.role, QAccessible::Grouping);
                QCOMPARE(box.name, QString("Item %1, %2 answer").arg(k + 1).arg(column));
                QCOMPARE(box.description, item);
            }
            // The two spaces after the colon belong to the text shown in the label, and the spoken
            // name repeats them.
            QCOMPARE(spoken(f.find<QLabel>("q_label")).name,
                     QString("Item %1:  ").arg(k + 1) + item);
            // The number in the object name is the step counted from 0, so unaided_0 is A and
            // aided_6 is G. The column is spoken first, as both columns offer the same seven
            // answers.
            QCOMPARE(spoken(f.find<QWidget>("unaided_0")).name,
                     QString("Unaided: A, Always (99%)"));
            QCOMPARE(spoken(f.find<QWidget>("aided_6")).name, QString("Aided: G, Never (1%)"));
        }
    }

    // Tab into the page, choose each column with the keyboard, and press Next.
    void one_item_per_page_without_the_mouse() {
        AppFixture f;
        f.choose("A", "paged", "both");
        // Key presses below go to the widget with the focus, and there is none unless the window
        // is active.
        QVERIFY(f.activate());
        // The tab bar gets the focus before the page is changed, and must still have it
        // afterwards. The first Tab press then starts from a known place and leads into the page.
        f.app().notebook->tabBar()->setFocus();
        f.select_tab(Tab::items);
        QTRY_VERIFY(f.app().notebook->tabBar()->hasFocus());
        // Waits for the page to be shown, since Tab passes over widgets that aren't visible.
        QTRY_VERIFY(f.find<QWidget>("unaided_0")->isVisible());  // the page has been shown

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("unaided_0"));
        // Space chooses the first answer, A; Down then moves to the second, so the variable holds
        // 1, which is stored as B.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);  // moves and chooses
        QCOMPARE(f.app().var_paged_unaided->get(), 1);

        // One Tab leaves the whole group, although six more answers belong to the column: radio
        // buttons of one group are a single stop, and the arrow keys move within it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("aided_0"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.app().var_paged_aided->get(), 0);

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);  // Previous is disabled
        QCOMPARE(QApplication::focusWidget(), f.find<QWidget>("btn_next"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        // Next has moved from item 1 to item 2, index 0 to 1. The answers of item 1 are therefore
        // looked up at index 0 of each list: choice 1 as B, choice 0 as A.
        QCOMPARE(f.app().current_q_index, 1);
        QCOMPARE(f.app().responses_unaided[0], std::string("B"));
        QCOMPARE(f.app().responses_aided[0], std::string("A"));
        // The whole way went through without a dialog, which would have taken the focus from the
        // page.
        QVERIFY(f.dialogs().calls.isEmpty());
    }
};

// Widgets and their focus need a QApplication and its event loop, which this macro sets up before
// the tests run.
QTEST_MAIN(AccessibilityTest)
#include "test_accessibility.moc"
