// The Items tab and its one-item-per-page layout: rebuilding from the answer
// arrays, Previous and Next, and fitting the question label.
#include <QFontMetrics>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/questionnaire/constants.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "support/app_fixture.h"
#include "support/items_helpers.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// The warning is compared with this string character for character, so any change to the
// application's wording must be made here too.
const QString INCOMPLETE_TEXT =
    "Please select an option for all required columns before going to the next item.";

// The index counts from 0 and the label from 1, so index 4 gives "Item 5:  " followed by the
// question. The two spaces after the colon are part of what the tests compare.
QString question_text(const ItemTexts& form, int index) {
    return QString("Item %1:  ").arg(index + 1) + qtext(form.at(index));
}

// Lets queued work (showing the new page, layouts) run.
void settle() { QCoreApplication::processEvents(); }

// Enters the Items tab from the Patient tab, as a user would.
void enter_items(AppFixture& f) {
    // Going through the Patient tab makes the next selection a real change of tab even when Items
    // is already open. Tests rely on this when they change the form, layout or test type and call
    // this helper again to have the page brought up to date.
    f.select_tab(Tab::patient);
    f.select_tab(Tab::items);
    settle();
}

// A failed QVERIFY returns from this helper only: a null button is recorded as a failure and never
// clicked, but the calling test goes on to its next line.
void click(QAbstractButton* button) {
    QVERIFY(button != nullptr);
    QTest::mouseClick(button, Qt::LeftButton);
}

// Chooses the answer at `position` in a column with a click, as a user does.
void choose(AppFixture& f, const QString& column, int position) {
    // Radio buttons are found by object name, column and position joined by an underscore, so
    // position 2 of the unaided column is "unaided_2". The checks below make sure that the click
    // took effect before the caller looks at the stored answers.
    const QRadioButton* radio = f.click_radio(QString("%1_%2").arg(column).arg(position));
    QVERIFY(radio != nullptr);
    QVERIFY(radio->isChecked());
}

// The position of the checked button of a column, or -1.
int checked(AppFixture& f, const QString& column) {
    // The first checked button wins. A button that can't be found is passed over, so -1 is also
    // the result for a column the page doesn't have; tests that care about the difference look for
    // the group box as well.
    for (int position = 0; position < ANSWER_STEPS; ++position) {
        auto* radio = f.find<QRadioButton>(QString("%1_%2").arg(column).arg(position));
        if (radio != nullptr && radio->isChecked()) return position;
    }
    return -1;
}

// The result is null while no paged page exists, and callers use it without a check, so they must
// enter the Items tab in the paged layout first.
WrapLabel* question_label(AppFixture& f) { return f.app().q_label.data(); }

// The letter at `position`, or "" for -1.
std::string letter(int position) {
    // This mirrors how the answer arrays are written: position 2 is stored as "C" and no choice as
    // an empty string. Testing for a negative position first keeps -1 from being used as an index
    // into LETTERS.
    return position < 0 ? std::string() : std::string(LETTERS[position]);
}

}  // namespace

// Each test builds its own AppFixture, so no answers or settings pass from one to another. The
// usual order is to set the arrays and current_q_index, choose form, layout and test type, and
// then enter the Items tab, because entering is what puts that state on the page. Qt Test runs a
// slot once for each row of the slot with the same name and "_data" added.
class ItemsPagedTest : public QObject {
    Q_OBJECT

private slots:
    void fresh_start_shows_the_first_item() {
        AppFixture f;
        // The fixture's choose sets form, layout and test type. It is separate from the free
        // function choose above, which clicks an answer.
        f.choose("A", "paged", "unaided");
        enter_items(f);
        OrvelApp& app = f.app();

        QCOMPARE(app.mode, std::optional(Layout::paged));
        QCOMPARE(app.q_label->text(), question_text(FORM_A_QUESTIONS, 0));
        QVERIFY(!app.btn_prev->isEnabled());
        QCOMPARE(app.btn_next->text(), QString("Next ▶"));
        QCOMPARE(f.find<QPushButton>("btn_prev")->text(), QString("◀ Previous"));
        // For an unaided test the aided column is not built at all, rather than built and hidden,
        // so the lookup by name finds nothing.
        QVERIFY(f.find<QGroupBox>("aided_box") == nullptr);
        QCOMPARE(f.find<QGroupBox>("unaided_box")->title(), QString("Unaided"));
        QVERIFY(app.aided_radios.empty());
        QCOMPARE(app.unaided_radios.size(), std::size_t(ANSWER_STEPS));
        // Each answer with the letter that chooses it.
        const QStringList answers = {"A  Always (99%)",       "B  Almost Always (87%)",
                                     "C  Generally (75%)",    "D  Half-the-time (50%)",
                                     "E  Occasionally (25%)", "F  Seldom (12%)",
                                     "G  Never (1%)"};
        for (int position = 0; position < ANSWER_STEPS; ++position) {
            QCOMPARE(app.unaided_radios[position]->text(), answers[position]);
        }
        QCOMPARE(checked(f, "unaided"), -1);
        // The variable holds the position of the chosen answer, with -1 for none, and has to agree
        // with the buttons.
        QCOMPARE(app.var_paged_unaided->get(), -1);
        QCOMPARE(app.var_paged_aided->get(), -1);  // exists for every test type
    }

    // The navigation buttons: black bold Segoe UI 12 on "#e1c7a8", no border, 20
    // and 10 pixels around the text; a click leaves no lasting highlight.
    void navigation_buttons_look() {
        AppFixture f;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        QPushButton* next = f.app().btn_next;
        // The button's picture and size are only worth reading once it is on screen, so this keeps
        // the event loop running until it is visible.
        QTRY_VERIFY(next->isVisible());
        QCOMPARE(next->font().family(), QString("Segoe UI"));
        QCOMPARE(next->font().pointSize(), 12);
        QVERIFY(next->font().bold());
        const QSize text = QFontMetrics(next->font()).size(Qt::TextShowMnemonic, next->text());
        // The padding counts on both sides: 20 pixels left and right add 40 to the width, and 10
        // above and below add 20 to the height.
        QVERIFY(next->sizeHint().width() >= text.width() + 40);
        QVERIFY(next->sizeHint().height() >= text.height() + 20);
        const QImage look = next->grab().toImage();
        // The two samples lie one pixel in from opposite corners, where the padding keeps the text
        // away, so they show the plain background colour.
        QCOMPARE(QColor(look.pixel(1, 1)), QColor("#e1c7a8"));
        QCOMPARE(QColor(look.pixel(look.width() - 2, look.height() - 2)), QColor("#e1c7a8"));
        // With this policy the button takes the keyboard focus by Tab but not by a mouse click, so
        // no focus mark stays behind after a click.
        QCOMPARE(next->focusPolicy(), Qt::TabFocus);
        // A fixed font: a rescale of the page fonts leaves it alone.
        f.app().font_label.set_size(20);
        QCOMPARE(next->font().pointSize(), 12);
    }

    void both_shows_the_aided_column() {
        AppFixture f;
        f.choose("B", "paged", "both");
        enter_items(f);
        QCOMPARE(f.find<QGroupBox>("aided_box")->title(), QString("Aided"));
        QCOMPARE(f.app().aided_radios.size(), std::size_t(ANSWER_STEPS));
        QCOMPARE(f.app().q_label->text(), question_text(FORM_B_QUESTIONS, 0));
        // Positions run from 0, so "aided_6" is the last of the seven answers; finding it visible
        // shows that the column is complete down to its end.
        QVERIFY(f.find<QRadioButton>("aided_6")->isVisible());
    }

    // In these rows -1 means that the column is left untouched. The last two rows leave out one
    // column each, so a check that looked at only one of them would fail here.
    void next_with_a_column_missing_data() {
        QTest::addColumn<QString>("test_type");
        QTest::addColumn<int>("unaided");
        QTest::addColumn<int>("aided");
        QTest::newRow("unaided, nothing chosen") << "unaided" << -1 << -1;
        QTest::newRow("both, nothing chosen") << "both" << -1 << -1;
        QTest::newRow("both, aided missing") << "both" << 2 << -1;
        QTest::newRow("both, unaided missing") << "both" << -1 << 4;
    }

    void next_with_a_column_missing() {
        QFETCH(QString, test_type);
        QFETCH(int, unaided);
        QFETCH(int, aided);
        AppFixture f;
        // The index is set before the tab is entered, because entry shows the item the index
        // points to. Index 4 is item 5, away from both ends, so a wrong step in either direction
        // would show.
        f.app().current_q_index = 4;
        f.choose("A", "paged", test_type);
        enter_items(f);
        if (unaided >= 0) choose(f, "unaided", unaided);
        if (aided >= 0) choose(f, "aided", aided);

        click(f.app().btn_next);

        QCOMPARE(f.dialogs().messages().size(), 1);
        const DialogCall call = f.dialogs().messages().first();
        QCOMPARE(call.kind, QString("warning"));
        QCOMPARE(call.title, QString("Incomplete item"));
        QCOMPARE(call.text, INCOMPLETE_TEXT);
        QCOMPARE(f.app().current_q_index, 4);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_A_QUESTIONS, 4));
        // The choice made is stored, as every choice is; Next adds nothing.
        QCOMPARE(f.app().responses_unaided, answers({{4, letter(unaided)}}));
        // The whole arrays are compared, so a stray entry at another index fails too. In the row
        // "both, aided missing" the unaided array must hold "C" at index 4, while letter(-1) makes
        // the expected aided entry empty.
        QCOMPARE(f.app().responses_aided, answers({{4, letter(aided)}}));
    }

    void next_stores_both_columns_and_shows_the_next_item() {
        AppFixture f;
        f.choose("A", "paged", "both");
        enter_items(f);
        choose(f, "unaided", 2);
        choose(f, "aided", 5);
        click(f.app().btn_next);

        QVERIFY(f.dialogs().calls.isEmpty());
        // Positions 2 and 5 become the letters "C" and "F" at index 0, the item that was showing
        // when Next was clicked, and not at index 1, which is showing now.
        QCOMPARE(f.app().responses_unaided[0], std::string("C"));
        QCOMPARE(f.app().responses_aided[0], std::string("F"));
        QCOMPARE(f.app().current_q_index, 1);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_A_QUESTIONS, 1));
        QVERIFY(f.app().btn_prev->isEnabled());
        QCOMPARE(checked(f, "unaided"), -1);  // item 2 has no stored answer
        QCOMPARE(checked(f, "aided"), -1);
    }

    void previous_stores_what_stands_without_a_warning() {
        AppFixture f;
        f.app().responses_unaided[1] = "D";  // cleared by going back with nothing chosen
        f.app().responses_unaided[0] = "G";
        f.app().responses_aided[0] = "A";
        f.app().current_q_index = 1;
        f.choose("A", "paged", "both");
        enter_items(f);
        // Position 3 is "D", so the stored answer did reach the page. The empty entry found later
        // must therefore come from Previous and not from a failed display.
        QCOMPARE(checked(f, "unaided"), 3);
        f.app().var_paged_unaided->set(-1);  // as if the item had never been answered

        // Previous writes both columns as they stand before it moves. With -1 in each, index 1
        // becomes empty in both arrays, and index 0 then shows its own answers, "G" at position 6
        // and "A" at position 0.
        click(f.app().btn_prev);

        QVERIFY(f.dialogs().calls.isEmpty());
        QCOMPARE(f.app().responses_unaided[1], std::string());
        QCOMPARE(f.app().responses_aided[1], std::string());
        QCOMPARE(f.app().current_q_index, 0);
        QCOMPARE(checked(f, "unaided"), 6);
        QCOMPARE(checked(f, "aided"), 0);
        QVERIFY(!f.app().btn_prev->isEnabled());
    }

    void last_item_completes() {
        AppFixture f;
        // Each form has 18 items, so index 16 is the last but one. It still says "Next", and one
        // step on, at index 17, the button changes its text but stays enabled, since clicking it
        // there finishes the test.
        f.app().current_q_index = 16;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        QCOMPARE(f.app().btn_next->text(), QString("Next ▶"));
        choose(f, "unaided", 0);
        click(f.app().btn_next);
        QCOMPARE(f.app().btn_next->text(), QString("Last Item ▶"));
        QVERIFY(f.app().btn_next->isEnabled());

        // Without an answer here the click would bring up the warning about an incomplete item
        // instead of the closing message.
        choose(f, "unaided", 6);
        click(f.app().btn_next);

        QCOMPARE(f.dialogs().messages().size(), 1);
        const DialogCall call = f.dialogs().messages().first();
        QCOMPARE(call.kind, QString("info"));
        QCOMPARE(call.title, QString("Items complete"));
        QCOMPARE(call.text, QString("You have answered all items."));
        QCOMPARE(f.app().responses_unaided[17], std::string("G"));
        // There is no item after index 17, so the index stays put and the page keeps showing the
        // last question.
        QCOMPARE(f.app().current_q_index, 17);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_A_QUESTIONS, 17));
    }

    // A click stores the choice in its column at once: no way of leaving the item
    // other than Previous and Next drops it.
    void a_choice_is_stored_the_moment_it_is_made_data() {
        QTest::addColumn<QString>("leave");
        QTest::newRow("Results tab") << "results";
        QTest::newRow("Patient tab and back") << "patient";
        QTest::newRow("Save As, then the file read back") << "save";
    }

    void a_choice_is_stored_the_moment_it_is_made() {
        QFETCH(QString, leave);
        AppFixture f;
        f.app().current_q_index = 5;
        f.choose("A", "paged", "both");
        enter_items(f);
        choose(f, "unaided", 3);
        choose(f, "aided", 5);
        QCOMPARE(f.app().responses_unaided, answers({{5, "D"}}));
        QCOMPARE(f.app().responses_aided, answers({{5, "F"}}));

        // The row "patient" needs no branch of its own, because enter_items below goes through the
        // Patient tab in every case.
        if (leave == "results") {
            f.select_tab(Tab::results);
            // A value here means that the single answer at index 5 was already in the array when
            // the Results tab was selected, although neither Previous nor Next had been clicked.
            QVERIFY(f.app().global_unaided.has_value());  // Results counts it
            QVERIFY(f.app().global_aided.has_value());
        } else if (leave == "save") {
            QTemporaryDir dir;
            const SessionRead read = save_as_and_read(f, dir.filePath("s.ORV"));
            // The record is checked before it is used below, and a failed read prints its reason.
            QVERIFY2(read.record, read.reason.c_str());
            QCOMPARE(read.record->responses_unaided, std::optional(answers({{5, "D"}})));
            QCOMPARE(read.record->responses_aided, std::optional(answers({{5, "F"}})));
        }
        enter_items(f);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_A_QUESTIONS, 5));
        QCOMPARE(checked(f, "unaided"), 3);
        QCOMPARE(checked(f, "aided"), 5);
    }

    // Only the columns the page shows are written: a page without the aided column
    // leaves the aided array alone, whatever the test type is changed to.
    void a_choice_writes_only_its_own_column() {
        AppFixture f;
        f.app().responses_aided[0] = "E";
        f.choose("A", "paged", "unaided");
        enter_items(f);
        choose(f, "unaided", 1);
        // The test type changes while the page is open, and the page isn't entered again, so it
        // still has only the unaided column. The next click must go by the columns on the page:
        // the unaided entry turns from "B" to "C" and the aided "E" stays.
        f.app().var_test_type.set("both");
        choose(f, "unaided", 2);
        f.select_tab(Tab::results);
        QCOMPARE(f.app().responses_unaided, answers({{0, "C"}}));
        QCOMPARE(f.app().responses_aided, answers({{0, "E"}}));
    }

    void answers_stay_by_position_across_a_change_of_form() {
        AppFixture f;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        // Each item gets the position equal to its own index: item 1 gets "A", item 2 gets "B" and
        // item 3 gets "C". Three clicks on Next leave the index at 3.
        for (int position : {0, 1, 2}) {
            choose(f, "unaided", position);
            click(f.app().btn_next);
        }
        QCOMPARE(f.app().current_q_index, 3);

        f.app().var_form.set("B");
        enter_items(f);

        QVERIFY(f.app().current_questions == FORM_B_QUESTIONS);
        QCOMPARE(f.app().current_q_index, 3);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_B_QUESTIONS, 3));
        const Answers expected = {"A", "B", "C"};
        // Only the first three entries are compared; the rest of the array isn't looked at.
        QVERIFY(std::equal(expected.begin(), expected.end(), f.app().responses_unaided.begin()));
        // Going back visits indexes 2, 1 and 0. As the answers were chosen by index, the same
        // number serves as the item expected and as the position expected to be checked.
        for (int index : {2, 1, 0}) {
            click(f.app().btn_prev);
            QCOMPARE(f.app().q_label->text(), question_text(FORM_B_QUESTIONS, index));
            QCOMPARE(checked(f, "unaided"), index);
        }
    }

    void rebuilding_never_moves_the_item_shown() {
        AppFixture f;
        f.app().current_q_index = 6;
        f.choose("A", "paged", "both");
        enter_items(f);
        // Passing through the other layout and then changing the test type makes the page be built
        // anew with different columns, yet index 6 must come through both changes.
        f.app().var_layout.set("all");
        enter_items(f);
        f.app().var_layout.set("paged");
        f.app().var_test_type.set("unaided");
        enter_items(f);
        QCOMPARE(f.app().current_q_index, 6);
        QCOMPARE(f.app().q_label->text(), question_text(FORM_A_QUESTIONS, 6));
    }

    void aided_answers_survive_an_unaided_visit() {
        AppFixture f;
        f.app().responses_unaided[0] = "A";
        f.app().responses_aided[0] = "D";
        f.choose("A", "paged", "both");
        enter_items(f);
        QCOMPARE(checked(f, "aided"), 3);

        f.app().var_test_type.set("unaided");
        enter_items(f);
        QVERIFY(f.find<QGroupBox>("aided_box") == nullptr);
        choose(f, "unaided", 1);
        click(f.app().btn_next);
        QCOMPARE(f.app().responses_unaided[0], std::string("B"));
        QCOMPARE(f.app().responses_aided[0], std::string("D"));

        f.app().var_test_type.set("both");
        enter_items(f);
        // Next had moved on to index 1, where nothing is chosen. Previous gives no warning about
        // that and returns to index 0, which must show the new unaided "B" beside the aided "D"
        // from before the unaided visit.
        click(f.app().btn_prev);
        QCOMPARE(checked(f, "unaided"), 1);
        QCOMPARE(checked(f, "aided"), 3);
    }

    // The page stays built from one entry to the next while the test type asks for
    // the same columns; each entry shows the item at the index with the arrays'
    // answers as they are now, whatever the page showed before.
    void each_entry_shows_the_arrays_as_they_are_data() {
        QTest::addColumn<QString>("unaided");  // item 3's entries when the tab is entered again
        QTest::addColumn<QString>("aided");
        QTest::addColumn<int>("unaided_shown");  // the button checked, -1 for none
        QTest::addColumn<int>("aided_shown");
        // The test has chosen "D" and "E" on the page before these entries replace them, so a page
        // that kept its old buttons would show 3 and 4 instead of the values listed.
        QTest::newRow("answers taken away") << ""
                                            << "" << -1 << -1;
        QTest::newRow("other answers") << "G"
                                       << "A" << 6 << 0;
        QTest::newRow("not letters") << "x"
                                     << "Z9" << -1 << -1;
    }

    void each_entry_shows_the_arrays_as_they_are() {
        QFETCH(QString, unaided);
        QFETCH(QString, aided);
        QFETCH(int, unaided_shown);
        QFETCH(int, aided_shown);
        AppFixture f;
        f.app().current_q_index = 2;
        f.choose("A", "paged", "both");
        enter_items(f);
        choose(f, "unaided", 3);
        choose(f, "aided", 4);
        // A QPointer turns null when its widget is destroyed. If the page were built again, the
        // comparison below would fail, even if the new card happened to get the old one's address.
        const QPointer<QFrame> card = f.app().paged_card;

        // The two selections are written out here instead of calling enter_items, because the
        // arrays and the form have to change between leaving the Items tab and entering it again.
        f.select_tab(Tab::patient);
        f.app().responses_unaided[2] = unaided.toStdString();
        f.app().responses_aided[2] = aided.toStdString();
        f.app().var_form.set("B");
        f.select_tab(Tab::items);
        settle();

        QCOMPARE(f.app().paged_card, card);  // the same page, shown again
        QCOMPARE(f.app().q_label->text(), question_text(FORM_B_QUESTIONS, 2));
        QCOMPARE(checked(f, "unaided"), unaided_shown);
        QCOMPARE(checked(f, "aided"), aided_shown);
        QCOMPARE(f.app().var_paged_unaided->get(), unaided_shown);
        QCOMPARE(f.app().var_paged_aided->get(), aided_shown);
        QVERIFY(f.find<QPushButton>("btn_prev")->isEnabled());
        QCOMPARE(f.find<QPushButton>("btn_next")->text(), QString("Next ▶"));
        // Showing the item stores nothing.
        QCOMPARE(qtext(f.app().responses_unaided[2]), unaided);
        // Even "Z9", which matches no button, must still be in the array after it has been shown
        // as no choice. It is storing that replaces such an entry, not displaying it.
        QCOMPARE(qtext(f.app().responses_aided[2]), aided);
    }

    void a_stored_entry_that_is_not_a_letter_shows_nothing_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("lower case") << "a";
        QTest::newRow("unknown letter") << "X";
        QTest::newRow("two letters") << "AB";
    }

    void a_stored_entry_that_is_not_a_letter_shows_nothing() {
        QFETCH(QString, stored);
        AppFixture f;
        f.app().responses_unaided[1] = stored.toStdString();
        f.app().responses_aided[1] = stored.toStdString();
        f.app().current_q_index = 1;
        f.choose("A", "paged", "both");
        enter_items(f);
        QCOMPARE(checked(f, "unaided"), -1);
        QCOMPARE(checked(f, "aided"), -1);
        QCOMPARE(f.app().var_paged_unaided->get(), -1);

        // Leaving by Previous stores the page's state, and that is -1 for both columns, so an
        // entry such as "AB" is overwritten with an empty string.
        click(f.app().btn_prev);
        QCOMPARE(f.app().responses_unaided[1], std::string());
        QCOMPARE(f.app().responses_aided[1], std::string());
    }

    void arrays_of_another_length_data() {
        QTest::addColumn<int>("unaided_size");
        QTest::addColumn<int>("aided_size");
        QTest::addColumn<QString>("unaided_first");
        QTest::addColumn<QString>("aided_first");
        // An unaided array that does not fit the form starts both over.
        QTest::newRow("unaided short") << 5 << 18 << ""
                                       << "";
        // One entry too many counts as a misfit just as too few do: both arrays of 19 come back
        // with 18 empty entries.
        QTest::newRow("unaided long") << 19 << 19 << ""
                                      << "";
        // A short aided array is filled up and keeps what it holds.
        QTest::newRow("aided short") << 18 << 3 << "B"
                                     << "E";
        // An empty aided array doesn't affect the unaided one, which keeps its "B", and is filled
        // up with 18 empty entries.
        QTest::newRow("aided empty") << 18 << 0 << "B"
                                     << "";
    }

    // Showing and storing the last items never reaches past either array's end.
    void arrays_of_another_length() {
        QFETCH(int, unaided_size);
        QFETCH(int, aided_size);
        QFETCH(QString, unaided_first);
        QFETCH(QString, aided_first);
        AppFixture f;
        OrvelApp& app = f.app();
        app.responses_unaided.assign(unaided_size, "B");
        app.responses_aided.assign(aided_size, "E");
        // Index 17 is the last one valid for 18 items and lies beyond the end of the short arrays,
        // so the lengths must be put right before the item is shown.
        app.current_q_index = 17;
        f.choose("A", "paged", "both");
        enter_items(f);

        QCOMPARE(app.responses_unaided.size(), std::size_t(18));
        QCOMPARE(app.responses_aided.size(), std::size_t(18));
        QCOMPARE(qtext(app.responses_unaided[0]), unaided_first);
        QCOMPARE(qtext(app.responses_aided[0]), aided_first);
        // This holds in every row: the aided array was either started over or filled up from a
        // length of 3 or 0, so its last entry is empty.
        QCOMPARE(qtext(app.responses_aided[17]), QString());
        choose(f, "unaided", 2);
        choose(f, "aided", 3);
        click(app.btn_next);
        QCOMPARE(app.responses_aided[17], std::string("D"));
        QCOMPARE(app.responses_aided.size(), std::size_t(18));
    }

    void question_wraps_at_700_until_fitted() {
        AppFixture f;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        // This has to come straight after entry, while the label still has its starting width; the
        // fitting follows a little later from a timer.
        QCOMPARE(question_label(f)->wrap_length(), 700);
        QTRY_COMPARE(question_label(f)->wrap_length(), f.app().paged_card->width() - 80);
        // If the card happened to be 780 pixels wide, the fitted width would equal the starting
        // width and the check above would prove nothing. This rules that out.
        QVERIFY(question_label(f)->wrap_length() != 700);
    }

    void question_wrap_follows_the_card_data() {
        QTest::addColumn<int>("card_width");
        QTest::addColumn<int>("wrap");  // -1: left as it was
        // The wrap width is the card's width less 80, so 600 gives 520 and 81 gives 1. At 80 and
        // 10 the result would be 0 and -70, and a width that isn't positive is not applied.
        QTest::newRow("600") << 600 << 520;
        QTest::newRow("81") << 81 << 1;
        QTest::newRow("80") << 80 << -1;
        QTest::newRow("10") << 10 << -1;
    }

    void question_wrap_follows_the_card() {
        QFETCH(int, card_width);
        QFETCH(int, wrap);
        AppFixture f;
        f.choose("A", "paged", "unaided");
        enter_items(f);
        // The number 333 differs from each width the rows expect, so finding it again shows that
        // the fitting left the label alone.
        question_label(f)->set_wrap_length(333);
        f.app().paged_card->resize(card_width, f.app().paged_card->height());
        // The fitting is called directly after the resize, with no pass of the event loop between
        // them in which the layout could give the card another width.
        f.app()._update_question_wrap();
        QCOMPARE(question_label(f)->wrap_length(), wrap < 0 ? 333 : wrap);
    }

    // The fitting also runs after font rescales and from a timer that outlives the
    // page; without a page it must do nothing.
    void question_wrap_without_a_page_does_nothing() {
        AppFixture f;
        f.app()._update_question_wrap();
        f.choose("A", "paged", "unaided");
        enter_items(f);
        f.app().var_layout.set("");
        enter_items(f);  // clears the page before its timer fires
        QVERIFY(f.app().paged_card.isNull());
        QVERIFY(f.app().q_label.isNull());
        // Entering the tab started a timer for a page that is now gone. The wait gives it time to
        // fire, so that its call without a page happens within this test.
        QTest::qWait(120);
        f.app()._update_question_wrap();
        f.app().var_layout.set("all");
        enter_items(f);
        f.app()._update_question_wrap();
        // The layout with all items on one page has no single question label, so the fitting has
        // nothing to work on there either.
        QVERIFY(f.app().q_label.isNull());
    }
};

// This supplies the program's main function, which creates the application object and runs the
// test class. The include after it is needed because a class with Q_OBJECT is declared in this
// source file and not in a header.
QTEST_MAIN(ItemsPagedTest)
#include "test_items_paged.moc"
