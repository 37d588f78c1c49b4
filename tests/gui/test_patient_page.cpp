// The Patient page: its entries and choice groups, their holders, keyboard focus,
// and the check of the date of birth when the entry is left.
#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

#include "support/app_fixture.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// The search goes by the buddy link rather than by text or position, so finding a label also
// proves that it is tied to the entry. The result is null when no label has this buddy.
QLabel* label_of(AppFixture& f, QWidget* entry) {
    for (QLabel* label : f.root().findChildren<QLabel*>()) {
        if (label->buddy() == entry) return label;
    }
    return nullptr;
}

// The result is a reference to the app's own holder, so a set() through it reaches the page. A
// name that matches none of the comparisons also ends at var_test_type, so the names in the test
// tables must be spelled exactly.
Bound<QString>& holder_named(OrvelApp& app, const QString& name) {
    if (name == "var_first_name") return app.var_first_name;
    if (name == "var_last_name") return app.var_last_name;
    if (name == "var_date_today") return app.var_date_today;
    if (name == "var_dob") return app.var_dob;
    if (name == "var_age") return app.var_age;
    if (name == "var_clinician") return app.var_clinician;
    if (name == "var_gender") return app.var_gender;
    if (name == "var_form") return app.var_form;
    if (name == "var_layout") return app.var_layout;
    return app.var_test_type;
}

// The expected lists in the tests are written in this order: gender, form, layout, test type.
// Reordering the names means reordering those lists too.
const QStringList CHOICE_HOLDERS = {"var_gender", "var_form", "var_layout", "var_test_type"};

QStringList choices_of(OrvelApp& app) {
    QStringList values;
    for (const QString& name : CHOICE_HOLDERS) values << holder_named(app, name).get();
    return values;
}

// The names come in the order in which the widget tree is searched, not in the order of clicking.
// After a click on layout_all and then on gender_female the list is still gender_female,
// layout_all.
QStringList checked_buttons(AppFixture& f) {
    QStringList names;
    for (QRadioButton* button : f.root().findChildren<QRadioButton*>()) {
        if (button->isChecked()) names << button->objectName();
    }
    return names;
}

QStringList names_of(const std::vector<QRadioButton*>& buttons) {
    QStringList names;
    for (const QRadioButton* button : buttons) names << button->objectName();
    return names;
}

}  // namespace

// Each test builds its own AppFixture, so no values, scripted answers or recorded dialogs carry
// over from one to the next. A fixture made without a date has 12/20/2026 as today, and the
// expected ages count from that day. Tests that depend on real keyboard focus call activate()
// first and stop if the window does not become active.
class PatientPageTest : public QObject {
    Q_OBJECT

private slots:
    // The label marks a required entry with an asterisk, while the accessible name says it in
    // words and drops the colon: "Last Name*:" is spoken as "Last Name (required)".
    void entries_show_their_holders_data() {
        QTest::addColumn<QString>("entry_name");
        QTest::addColumn<QString>("holder");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("spoken");
        QTest::addColumn<bool>("read_only");
        QTest::newRow("first name") << "first_name_entry"
                                    << "var_first_name"
                                    << "First Name:"
                                    << "First Name" << false;
        QTest::newRow("last name") << "last_name_entry"
                                   << "var_last_name"
                                   << "Last Name*:"
                                   << "Last Name (required)" << false;
        QTest::newRow("test date") << "test_date_entry"
                                   << "var_date_today"
                                   << "Test Date*:"
                                   << "Test Date (required)" << true;
        QTest::newRow("date of birth") << "dob_entry"
                                       << "var_dob"
                                       << "Date of Birth:"
                                       << "Date of Birth" << false;
        QTest::newRow("age") << "age_entry"
                             << "var_age"
                             << "Age:"
                             << "Age" << true;
        QTest::newRow("clinician") << "clinician_entry"
                                   << "var_clinician"
                                   << "Clinician:"
                                   << "Clinician" << false;
    }

    void entries_show_their_holders() {
        QFETCH(QString, entry_name);
        QFETCH(QString, holder);
        QFETCH(QString, label);
        QFETCH(QString, spoken);
        QFETCH(bool, read_only);
        AppFixture f;
        auto* entry = f.find<QLineEdit>(entry_name);
        QVERIFY(entry != nullptr);
        QLabel* buddy_label = label_of(f, entry);
        QVERIFY(buddy_label != nullptr);
        QCOMPARE(buddy_label->text(), label);
        QCOMPARE(buddy_label->font(), f.app().font_label.font());
        QCOMPARE(entry->accessibleName(), spoken);
        QCOMPARE(entry->font(), f.app().font_label.font());
        QCOMPARE(entry->isReadOnly(), read_only);

        // Code that sets the holder shows at once in the entry.
        holder_named(f.app(), holder).set("07/08/1960");
        QCOMPARE(entry->text(), QString("07/08/1960"));

        // Typing writes the holder; a read-only entry takes no typing.
        entry->setFocus();
        // This puts the cursor behind the text with nothing selected, so the typed x is appended
        // and gives 07/08/1960x instead of replacing something.
        entry->end(false);
        QTest::keyClicks(entry, "x");
        QCOMPARE(holder_named(f.app(), holder).get(),
                 QString(read_only ? "07/08/1960" : "07/08/1960x"));
        QCOMPARE(entry->text(), holder_named(f.app(), holder).get());
    }

    void the_dob_entry_is_the_apps_field() {
        AppFixture f;
        // Later tests reach the entry through the app's pointer, so it must be the very widget
        // that carries this object name.
        QCOMPARE(f.app().dob_entry, f.find<QLineEdit>("dob_entry"));
    }

    void read_only_text_can_be_selected_and_copied() {
        // The fixture's date becomes the test date, written with two-digit month and day: March 4,
        // 2027 shows as 03/04/2027. A date other than the default shows that the text follows the
        // fixture.
        AppFixture f(CivilDate{2027, 3, 4});
        QVERIFY(f.activate());
        auto* entry = f.find<QLineEdit>("test_date_entry");
        entry->setFocus();
        QTest::keyClick(entry, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(entry->selectedText(), QString("03/04/2027"));
        QTest::keyClick(entry, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("03/04/2027"));
        QTest::keyClick(entry, Qt::Key_Delete);
        QTest::keyClick(entry, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.app().var_date_today.get(), QString("03/04/2027"));
        QCOMPARE(entry->text(), QString("03/04/2027"));
    }

    void entries_are_as_wide_as_their_characters() {
        AppFixture f;
        // The numbers are the widths in characters that the entries are expected to have;
        // age_entry with its 10 is the one the others are measured against.
        const QList<QPair<QString, int>> entries = {
            {"first_name_entry", 20}, {"last_name_entry", 20}, {"test_date_entry", 20},
            {"dob_entry", 12},        {"age_entry", 10},       {"clinician_entry", 25}};
        auto check_widths = [&] {
            auto* age = f.find<QLineEdit>("age_entry");
            const int average = age->fontMetrics().averageCharWidth();
            for (const auto& [name, chars] : entries) {
                auto* entry = f.find<QLineEdit>(name);
                QCOMPARE(entry->width(), entry->sizeHint().width());
                // Subtracting the age entry's width cancels the frame and margins that the entries
                // have in common, leaving only the characters. The clinician entry must be 25 - 10
                // = 15 average characters wider, and the date of birth entry 2.
                QCOMPARE(entry->width() - age->width(), (chars - 10) * average);
            }
        };
        check_widths();
        const int before = f.find<QLineEdit>("first_name_entry")->width();

        // A larger label font widens the entries with it (in a window where the
        // larger page fits).
        f.root().resize(1300, 800);
        f.app().font_label.set_size(17);
        // The layout follows a font change only when events are processed, so a mismatch is normal
        // for a while. This check therefore returns a bool that can be polled, where a QCOMPARE
        // would record a failure at once.
        auto laid_out = [&] {
            for (const auto& [name, chars] : entries) {
                auto* entry = f.find<QLineEdit>(name);
                if (entry->width() != entry->sizeHint().width()) return false;
            }
            return true;
        };
        QTRY_VERIFY(laid_out());
        // The width check compares the entries with the current font only and would also pass if
        // the font had never changed. This line demands real growth of more than a quarter;
        // multiplying before dividing keeps the integer arithmetic from losing the fraction.
        QVERIFY(f.find<QLineEdit>("first_name_entry")->width() > before * 5 / 4);
        check_widths();
    }

    void page_texts_and_fonts() {
        AppFixture f;
        OrvelApp& app = f.app();
        auto* title = f.find<QLabel>("patient_title");
        QCOMPARE(title->text(), QString("Patient Information"));
        QCOMPARE(title->font(), app.font_title.font());

        auto* note = f.find<QLabel>("patient_note");
        QCOMPARE(note->text(), QString("* Last name and test date are required fields."));
        QCOMPARE(note->font(), app.font_small.font());
        QCOMPARE(note->palette().color(QPalette::WindowText), QColor("#555555"));

        const QList<QPair<QString, QString>> boxes = {{"form_group", "Form"},
                                                      {"layout_group", "Question Layout"},
                                                      {"type_group", "Test Type"}};
        for (const auto& [name, caption] : boxes) {
            auto* box = f.find<QGroupBox>(name);
            QVERIFY(box != nullptr);
            QCOMPARE(box->title(), caption);
            QCOMPARE(box->font(), app.font_label.font());
        }

        // The button shows only the calendar sign U+1F4C5, so a screen reader depends on its
        // accessible name. Its font is the application's font for this widget class, not the label
        // font that the entries and group boxes use.
        auto* button = f.find<QPushButton>("dob_calendar_button");
        QCOMPARE(button->text(), QString::fromUtf8("\U0001F4C5"));
        QVERIFY(button->isFlat());
        QVERIFY(!button->accessibleName().isEmpty());
        QCOMPARE(button->font(), QApplication::font(button));
    }

    void choice_groups_hold_their_buttons_in_order() {
        AppFixture f;
        OrvelApp& app = f.app();
        QCOMPARE(names_of(app.gender_radios),
                 QStringList({"gender_male", "gender_female", "gender_other"}));
        QCOMPARE(names_of(app.form_radios), QStringList({"form_A", "form_B"}));
        QCOMPARE(names_of(app.layout_radios), QStringList({"layout_paged", "layout_all"}));
        QCOMPARE(names_of(app.type_radios), QStringList({"type_unaided", "type_both"}));
        // The four lists hold 3 + 2 + 2 + 2 buttons, so a total of 9 means that no radio button in
        // the window stands outside them. A new button elsewhere in the window changes this count.
        QCOMPARE(f.root().findChildren<QRadioButton*>().size(), 9);

        const QStringList texts = {"Male",
                                   "Female",
                                   "Other",
                                   "Form A",
                                   "Form B",
                                   "One question per page",
                                   "All questions on one page",
                                   "Unaided only",
                                   "Unaided + Aided"};
        QStringList shown;
        // The loop goes over pointers, so the button lists themselves are not copied. Their order
        // here has to match the order of the expected texts.
        for (const auto* list :
             {&app.gender_radios, &app.form_radios, &app.layout_radios, &app.type_radios}) {
            for (const QRadioButton* button : *list) {
                shown << button->text();
                QCOMPARE(button->font(), app.font_label.font());
            }
        }
        QCOMPARE(shown, texts);
        QVERIFY(checked_buttons(f).isEmpty());
    }

    // A row gives the state of all four holders after one click on a fresh page, so the three
    // empty strings check that the other groups were left alone.
    void choosing_a_button_sets_its_holder_only_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QStringList>("choices");  // gender, form, layout, test type
        QTest::newRow("Male") << "gender_male" << QStringList({"male", "", "", ""});
        QTest::newRow("Female") << "gender_female" << QStringList({"female", "", "", ""});
        QTest::newRow("Other") << "gender_other" << QStringList({"other", "", "", ""});
        QTest::newRow("Form A") << "form_A" << QStringList({"", "A", "", ""});
        QTest::newRow("Form B") << "form_B" << QStringList({"", "B", "", ""});
        QTest::newRow("paged") << "layout_paged" << QStringList({"", "", "paged", ""});
        QTest::newRow("all") << "layout_all" << QStringList({"", "", "all", ""});
        QTest::newRow("unaided") << "type_unaided" << QStringList({"", "", "", "unaided"});
        QTest::newRow("both") << "type_both" << QStringList({"", "", "", "both"});
    }

    void choosing_a_button_sets_its_holder_only() {
        QFETCH(QString, button);
        QFETCH(QStringList, choices);
        AppFixture f;
        // A stored answer is planted so that a click which cleared the answers would be noticed.
        // It raises no question in the two form rows, because no form was chosen before the click.
        f.app().responses_unaided[0] = "C";
        QTest::mouseClick(f.find<QRadioButton>(button), Qt::LeftButton);
        QCOMPARE(choices_of(f.app()), choices);
        QCOMPARE(checked_buttons(f), QStringList({button}));
        // Nothing else follows a choice until a tab is entered.
        QCOMPARE(f.app().responses_unaided[0], std::string("C"));
        // This holds in the Form B row as well: the click sets var_form, but the questions in use
        // are still those of Form A.
        QVERIFY(f.app().current_questions == FORM_A_QUESTIONS);
        QVERIFY(!f.app().mode.has_value());
        QVERIFY(f.dialogs().calls.isEmpty());
    }

    // The clicks alternate between two groups, so a button that switched off the choice of the
    // other group, and not just its own, would show in the result.
    void a_second_choice_replaces_the_first() {
        AppFixture f;
        QTest::mouseClick(f.find<QRadioButton>("layout_paged"), Qt::LeftButton);
        QTest::mouseClick(f.find<QRadioButton>("gender_other"), Qt::LeftButton);
        QTest::mouseClick(f.find<QRadioButton>("layout_all"), Qt::LeftButton);
        QTest::mouseClick(f.find<QRadioButton>("gender_female"), Qt::LeftButton);
        QCOMPARE(checked_buttons(f), QStringList({"gender_female", "layout_all"}));
        QCOMPARE(choices_of(f.app()), QStringList({"female", "", "all", ""}));
        // Clicking the chosen button again keeps it chosen.
        QTest::mouseClick(f.find<QRadioButton>("gender_female"), Qt::LeftButton);
        QCOMPARE(f.app().var_gender.get(), QString("female"));
    }

    void a_holder_set_by_code_shows_in_its_group() {
        AppFixture f;
        OrvelApp& app = f.app();
        app.var_form.set("B");
        app.var_test_type.set("both");
        QCOMPARE(checked_buttons(f), QStringList({"form_B", "type_both"}));
        app.var_form.set("A");
        QCOMPARE(checked_buttons(f), QStringList({"form_A", "type_both"}));
        // A value that no button has shows nothing chosen in that group.
        app.var_form.set("C");
        app.var_test_type.set("");
        QVERIFY(checked_buttons(f).isEmpty());
        // The link does not write back: with no button left checked, the holder still keeps the
        // value that was set, rather than falling back to an empty string.
        QCOMPARE(app.var_form.get(), QString("C"));
        app.var_gender.set("Male");  // values are case-sensitive
        QVERIFY(checked_buttons(f).isEmpty());
    }

    void clearing_the_groups_leaves_the_other_values() {
        AppFixture f;
        OrvelApp& app = f.app();
        // The text holders are filled so that a clearing which reached too far would empty
        // something visible. The test date needs no filling, as it already has its value from the
        // fixture.
        app.var_first_name.set("Ada");
        app.var_last_name.set("Lovelace");
        app.var_dob.set("12/10/1815");
        app.var_age.set("211");
        app.var_clinician.set("Dr Who");
        for (const char* name : {"gender_female", "form_B", "layout_all", "type_unaided"}) {
            QTest::mouseClick(f.find<QRadioButton>(name), Qt::LeftButton);
        }
        // All four groups hold a choice at this point, so each of them really has something to
        // lose.
        app._clear_all_radio_groups();
        QCOMPARE(choices_of(app), QStringList({"", "", "", ""}));
        QVERIFY(checked_buttons(f).isEmpty());
        QCOMPARE(app.var_first_name.get(), QString("Ada"));
        QCOMPARE(app.var_last_name.get(), QString("Lovelace"));
        QCOMPARE(app.var_date_today.get(), QString("12/20/2026"));
        QCOMPARE(app.var_dob.get(), QString("12/10/1815"));
        QCOMPARE(app.var_age.get(), QString("211"));
        QCOMPARE(app.var_clinician.get(), QString("Dr Who"));
        // The groups still work afterwards.
        QTest::mouseClick(f.find<QRadioButton>("form_A"), Qt::LeftButton);
        QCOMPARE(app.var_form.get(), QString("A"));
    }

    void focus_moves_in_the_order_the_page_is_built() {
        AppFixture f;
        const QStringList order = {
            "first_name_entry",    "last_name_entry", "test_date_entry", "dob_entry",
            "dob_calendar_button", "gender_male",     "gender_female",   "gender_other",
            "age_entry",           "clinician_entry", "form_A",          "form_B",
            "layout_paged",        "layout_all",      "type_unaided",    "type_both"};
        // The focus chain is a ring that also runs through widgets the list does not name, so
        // those are skipped by object name and the walk ends on returning to the start. The first
        // widget has to be recorded before that comparison, hence the do loop. A named widget that
        // is missing or out of place makes the two lists differ.
        QStringList chain;
        QWidget* start = f.find<QWidget>(order.front());
        QWidget* widget = start;
        do {
            if (order.contains(widget->objectName())) chain << widget->objectName();
            widget = widget->nextInFocusChain();
        } while (widget != start);
        QCOMPARE(chain, order);
    }

    void tab_walks_the_page() {
        AppFixture f;
        // QApplication::focusWidget() gives a widget only while one of the application's windows
        // is active, so without this the key clicks below would have no target.
        QVERIFY(f.activate());
        f.find<QWidget>("first_name_entry")->setFocus();
        // A radio group is one stop for Tab; the arrow keys move inside it.
        const QStringList stops = {"last_name_entry",     "test_date_entry", "dob_entry",
                                   "dob_calendar_button", "gender_male",     "age_entry",
                                   "clinician_entry",     "form_A",          "layout_paged",
                                   "type_unaided"};
        for (const QString& stop : stops) {
            // The key goes to whatever has the focus now, so the walk continues from where the
            // last Tab really led. From gender_male the next stop is age_entry, past the other two
            // gender buttons.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget()->objectName(), stop);
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QCOMPARE(QApplication::focusWidget()->objectName(), QString("type_both"));
        // With nothing chosen in the group yet, the arrow key moves only the focus; the holder
        // stays empty until Space presses the focused button.
        QCOMPARE(f.app().var_test_type.get(), QString());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.app().var_test_type.get(), QString("both"));
        QVERIFY(f.dialogs().calls.isEmpty());  // leaving the empty date of birth says nothing
    }

    void the_extra_width_goes_to_the_entry_columns() {
        AppFixture f;
        auto* first_label = label_of(f, f.find<QWidget>("first_name_entry"));
        auto* last_label = label_of(f, f.find<QWidget>("last_name_entry"));
        auto* note = f.find<QWidget>("patient_note");
        auto* card = f.find<QWidget>("patient_card");
        // Positions are taken relative to the card, so a shift of the card inside the window does
        // not count as a shift of its content.
        auto at = [&](QWidget* w) { return w->mapTo(card, QPoint(0, 0)); };
        const QPoint first = at(first_label);
        const QPoint last = at(last_label);
        const QPoint note_at = at(note);
        const int card_width = card->width();

        f.root().resize(f.root().width() + 200, f.root().height() + 200);
        // The card gets its new width when the layout runs, which may be after resize() has
        // returned, so the test waits for it before measuring.
        QTRY_VERIFY(card->width() > card_width);
        // Columns 1 and 3 share the card's extra width; columns 0 and 2 and all
        // rows keep their size, so the content stays at the top left.
        const int extra = card->width() - card_width;
        QCOMPARE(at(first_label), first);
        // The last name label stands to the right of the first stretching column and moves by that
        // column's share: if the card grows by 200, the label moves by 100. An odd extra pixel may
        // go to either column, hence the tolerance of 1.
        QVERIFY(qAbs(at(last_label).x() - (last.x() + extra / 2)) <= 1);
        QCOMPARE(at(last_label).y(), last.y());
        QCOMPARE(at(note), note_at);
    }

    // Answers stand at their positions: picking the other form while any is held
    // asks first, and Cancel or Escape puts the choice back and changes nothing.
    void changing_the_form_over_answers_asks_first_data() {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<QString>("unaided");  // entry 4 of each array
        QTest::addColumn<QString>("aided");
        QTest::addColumn<QString>("answer");  // the button chosen; "" for no script: Escape
        QTest::addColumn<QString>("asked");   // the form named in the question, or ""
        QTest::addColumn<QString>("form");    // afterwards
        QTest::newRow("A to B, Change Form") << "A"
                                             << "B"
                                             << "C"
                                             << ""
                                             << "Change Form"
                                             << "Form B"
                                             << "B";
        // One entry in the aided array is enough to bring up the question, even with nothing in
        // the unaided one.
        QTest::newRow("B to A, an aided answer, Cancel") << "B"
                                                         << "A"
                                                         << ""
                                                         << "F"
                                                         << "Cancel"
                                                         << "Form A"
                                                         << "B";
        // The stored "x" counts as an answer held, though it is no answer letter. The empty answer
        // column leaves the question without a script, so it ends by Escape and the form stays A.
        QTest::newRow("A to B, a stored entry that is no letter, Escape") << "A"
                                                                          << "B"
                                                                          << "x"
                                                                          << ""
                                                                          << ""
                                                                          << "Form B"
                                                                          << "A";
        QTest::newRow("A to B, no answers") << "A"
                                            << "B"
                                            << ""
                                            << ""
                                            << ""
                                            << ""
                                            << "B";
        // Both arrays hold an answer, yet nothing is asked, since there was no form before the
        // click to change from.
        QTest::newRow("no form yet to A") << ""
                                          << "A"
                                          << "C"
                                          << "C"
                                          << ""
                                          << ""
                                          << "A";
    }

    void changing_the_form_over_answers_asks_first() {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(QString, unaided);
        QFETCH(QString, aided);
        QFETCH(QString, answer);
        QFETCH(QString, asked);
        QFETCH(QString, form);
        AppFixture f;
        OrvelApp& app = f.app();
        app.var_form.set(from);  // by code, as opening a session does: nothing is asked
        app.responses_unaided[4] = unaided.toStdString();
        app.responses_aided[4] = aided.toStdString();
        // These are taken after the entries are planted and before the click, and the whole arrays
        // are compared at the end. Whatever the answer to the question, not one position may
        // change.
        const Answers unaided_before = app.responses_unaided;
        const Answers aided_before = app.responses_aided;
        // The answer must be waiting before the click, because the question comes up and is
        // answered while the click is being handled.
        if (!answer.isEmpty()) f.dialogs().next_choice(answer);
        if (!asked.isEmpty() && answer.isEmpty()) {
            // Qt Test also fails the test if an announced message never arrives, so this does more
            // than quiet the log: it proves that the question was really left by Escape.
            QTest::ignoreMessage(QtWarningMsg,
                                 "FakeDialogs: a question was asked with no scripted answer; "
                                 "escaping");
        }

        QTest::mouseClick(f.find<QRadioButton>("form_" + to), Qt::LeftButton);

        if (asked.isEmpty()) {
            QVERIFY(f.dialogs().calls.isEmpty());
        } else {
            QCOMPARE(f.dialogs().calls.size(), 1);
            const DialogCall call = f.dialogs().calls.front();
            QCOMPARE(call.kind, QString("question"));
            QCOMPARE(call.title, QString("Change form"));
            QCOMPARE(call.text,
                     "The answers entered so far stay at their positions, so each "
                     "will stand beside a different item of " +
                         asked + ".");
            QCOMPARE(call.buttons, QStringList({"Change Form", "Cancel"}));
            // Both values are positions in the button list, where 1 is Cancel. Escape and the
            // default button thus both leave the form as it was.
            QCOMPARE(call.escape_button, 1);
            QCOMPARE(call.default_button, 1);
        }
        QCOMPARE(app.var_form.get(), form);
        // Exactly one button may be checked. After Cancel or Escape it is the earlier one again,
        // so the buttons and the holder agree although the click had gone to the other button.
        QCOMPARE(checked_buttons(f), QStringList{"form_" + form});
        QCOMPARE(app.responses_unaided, unaided_before);
        QCOMPARE(app.responses_aided, aided_before);
    }

    // ---- the date of birth, checked when the entry is left -------------------------

    void leaving_the_entry_checks_the_date_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("dob");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("message");
        // The key column is declared as int, and Qt Test insists on the exact type when a row is
        // filled, so the enum values are first turned into int.
        const int tab = Qt::Key_Tab;
        const int ret = Qt::Key_Return;
        const QString form = "Please enter date of birth as MM/DD/YYYY.";
        const QString later = "Date of birth cannot be after today's date.";
        QTest::newRow("one-digit month and day, Tab") << "3/4/1950" << tab << "3/4/1950"
                                                      << "76" << QString();
        QTest::newRow("two digits, Return") << "03/04/1950" << ret << "03/04/1950"
                                            << "76" << QString();
        // Blanks around the parts do not spoil the date, and they are not tidied away either: the
        // holder keeps the text just as typed, while the age is still worked out as 76.
        QTest::newRow("blanks kept") << "  3/ 4/1950 " << tab << "  3/ 4/1950 "
                                     << "76" << QString();
        QTest::newRow("born today") << "12/20/2026" << ret << "12/20/2026"
                                    << "0" << QString();
        // The age counts completed years: 2026 - 1980 is 46, but on December 20 the birthday of
        // December 21 is still to come, so 45 is expected.
        QTest::newRow("birthday tomorrow") << "12/21/1980" << tab << "12/21/1980"
                                           << "45" << QString();
        // Together with the row for a birth today, this fixes the limit: today itself is accepted
        // with age 0, and one day later is refused with a message of its own.
        QTest::newRow("born tomorrow") << "12/21/2026" << ret << ""
                                       << "" << later;
        QTest::newRow("month 13") << "13/01/2000" << tab << ""
                                  << "" << form;
        // The day is checked against the month and year, not just against 31. As 2001 is no leap
        // year, the date gets the same message as a wrong format.
        QTest::newRow("February 29, common year") << "02/29/2001" << ret << ""
                                                  << "" << form;
        QTest::newRow("hyphens") << "01-01-2000" << tab << ""
                                 << "" << form;
        // Blanks alone count as no date: there is no message and the blanks stay, but the old age
        // is removed.
        QTest::newRow("blanks only") << "   " << tab << "   "
                                     << "" << QString();
    }

    void leaving_the_entry_checks_the_date() {
        QFETCH(QString, typed);
        QFETCH(int, key);
        QFETCH(QString, dob);
        QFETCH(QString, age);
        QFETCH(QString, message);
        AppFixture f;
        QVERIFY(f.activate());
        // None of the rows expects 42 in the end, so an age left untouched by the check is
        // noticed, also where the result should be empty.
        f.app().var_age.set("42");  // whatever was there before
        QLineEdit* entry = f.app().dob_entry;
        entry->setFocus();
        QTest::keyClicks(entry, typed);
        QCOMPARE(f.app().var_age.get(), QString("42"));  // nothing is checked while typing
        QTest::keyClick(entry, static_cast<Qt::Key>(key));

        // A refused date has to vanish from the holder and from the entry alike, and the age with
        // it; otherwise an age would stand beside a date that is gone.
        QCOMPARE(f.app().var_dob.get(), dob);
        QCOMPARE(entry->text(), dob);
        QCOMPARE(f.app().var_age.get(), age);
        QCOMPARE(f.find<QLineEdit>("age_entry")->text(), age);
        if (message.isEmpty()) {
            QVERIFY(f.dialogs().messages().isEmpty());
        } else {
            QCOMPARE(f.dialogs().messages().size(), 1);
            const DialogCall call = f.dialogs().messages().front();
            QCOMPARE(call.kind, QString("error"));
            QCOMPARE(call.title, QString("Invalid date"));
            QCOMPARE(call.text, message);
        }
    }

    // A real message box takes keyboard focus from the entry while it is open.
    void a_rejected_date_gives_one_message_data() {
        QTest::addColumn<int>("key");
        QTest::newRow("Return") << int(Qt::Key_Return);
        QTest::newRow("Tab") << int(Qt::Key_Tab);
    }

    void a_rejected_date_gives_one_message() {
        QFETCH(int, key);
        AppFixture f;
        QVERIFY(f.activate());
        QString dob_while_open;
        // The callback runs while the fake box is open and moves the focus away, as a real box
        // would. The refused date is still in the holder at that moment, so a second check set off
        // by the lost focus would find it and add a second message.
        f.dialogs().while_open = [&](const DialogCall&) {
            dob_while_open = f.app().var_dob.get();
            f.find<QWidget>("clinician_entry")->setFocus();
        };
        QLineEdit* entry = f.app().dob_entry;
        entry->setFocus();
        QTest::keyClicks(entry, "02/30/1990");
        QTest::keyClick(entry, static_cast<Qt::Key>(key));
        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(dob_while_open, QString("02/30/1990"));  // emptied once the box is closed
        QCOMPARE(f.app().var_dob.get(), QString());

        // The check works again afterwards.
        entry->setFocus();
        QTest::keyClicks(entry, "1/2/2000");
        QTest::keyClick(entry, Qt::Key_Return);
        // January 2, 2000 gives 26 on December 20, 2026. The message count below stays at 1, so
        // the valid date added none.
        QCOMPARE(f.app().var_age.get(), QString("26"));
        QCOMPARE(f.dialogs().messages().size(), 1);
    }

    void a_context_menu_on_the_entry_checks_nothing() {
        AppFixture f;
        QVERIFY(f.activate());
        QLineEdit* entry = f.app().dob_entry;
        entry->setFocus();
        QTest::keyClicks(entry, "02/3");
        // The event is made by hand with the reason Qt uses when a popup such as a context menu
        // opens. sendEvent delivers it before returning, so its effect can be tested straight
        // away. The text "02/3" is no complete date, so a check would have brought up a message.
        QFocusEvent popup(QEvent::FocusOut, Qt::PopupFocusReason);
        QApplication::sendEvent(entry, &popup);
        QVERIFY(f.dialogs().messages().isEmpty());
        QCOMPARE(f.app().var_dob.get(), QString("02/3"));
    }

    // Clicking a choice or the calendar button with a half-typed date in the entry
    // does not count as leaving it: the text stays for the user to finish, and the
    // picker opens from today. The picker takes the focus once it is shown; that is
    // not leaving the entry either, and the focus comes back to it.
    void clicking_a_button_is_not_leaving_the_entry() {
        AppFixture f;
        QVERIFY(f.activate());
        QLineEdit* entry = f.app().dob_entry;
        entry->setFocus();
        QTest::keyClicks(entry, "02/3");
        // No answers are held and no form was chosen before, so this click brings up no question
        // that could be mistaken for a message about the date.
        QTest::mouseClick(f.find<QRadioButton>("form_B"), Qt::LeftButton);
        QCOMPARE(f.app().var_form.get(), QString("B"));
        QTest::mouseClick(f.find<QPushButton>("dob_calendar_button"), Qt::LeftButton);
        auto* picker = f.find<QWidget>("dob_picker");
        QVERIFY(picker != nullptr);
        // The focus moves to the picker only when its window becomes active, so testing earlier
        // would miss the very moment that could set off the check.
        QVERIFY(QTest::qWaitForWindowActive(picker));
        QTest::qWait(20);  // whatever the activation still sends
        QVERIFY(f.dialogs().messages().isEmpty());
        QCOMPARE(f.app().var_dob.get(), QString("02/3"));
        QCOMPARE(entry->text(), QString("02/3"));
        QVERIFY(picker->isVisible());
        auto* calendar = picker->findChild<QCalendarWidget*>("dob_calendar");
        // "02/3" gives the picker no date to start from, so it selects the fixture's today.
        QCOMPARE(calendar->selectedDate(), QDate(2026, 12, 20));

        picker->close();
        QVERIFY(f.activate());  // as the window manager does once the picker is gone
        QTRY_VERIFY(entry->hasFocus());
        QVERIFY(f.dialogs().messages().isEmpty());
        QCOMPARE(f.app().var_dob.get(), QString("02/3"));
    }

    void closing_the_window_checks_no_date_data() {
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("closed");
        QTest::newRow("discard") << "Discard" << true;
        QTest::newRow("cancel") << "Cancel" << false;
    }

    // Closing the main window with a half-typed date shows no "Invalid date" box:
    // only the question about the unsaved changes.
    void closing_the_window_checks_no_date() {
        QFETCH(QString, answer);
        QFETCH(bool, closed);
        AppFixture f;
        QVERIFY(f.activate());
        QLineEdit* entry = f.app().dob_entry;
        entry->setFocus();
        QTest::keyClicks(entry, "02/3");
        // Only the typed text has changed anything here, and that is enough for the question about
        // unsaved changes. Its answer has to be scripted before close() is called.
        f.dialogs().next_choice(answer);
        f.root().close();
        // Focus events that closing the window may still send get time to arrive, so a late
        // message about the date would be included in the count.
        QTest::qWait(20);
        const auto messages = f.dialogs().messages();
        QCOMPARE(messages.size(), 1);
        QCOMPARE(messages[0].title, QString("Unsaved changes"));
        QCOMPARE(f.root().isHidden(), closed);
        // The half-typed text survives in both rows: neither Cancel nor Discard empties the
        // holder.
        QCOMPARE(f.app().var_dob.get(), QString("02/3"));
    }

    void a_session_value_is_checked_by_code() {
        // March 1, 2025 lies just after the end of February in a common year, so someone born on
        // 2/29/2000 has no birthday that year but must already count as 25.
        AppFixture f(CivilDate{2025, 3, 1});
        f.app().var_dob.set("2/29/2000");
        // The check is called directly, with no typing and no focus change, so it has to work from
        // the value in the holder alone.
        f.app()._on_dob_changed();
        QCOMPARE(f.app().var_age.get(), QString("25"));
        // February 29 does not exist in 2001. The age of 25 from the first date is still set here,
        // so the empty age at the end shows that a refused date removes it.
        f.app().var_dob.set("2/29/2001");
        f.app()._on_dob_changed();
        QCOMPARE(f.dialogs().messages().size(), 1);
        QCOMPARE(f.app().var_dob.get(), QString());
        QCOMPARE(f.app().var_age.get(), QString());
    }
};

QTEST_MAIN(PatientPageTest)
#include "test_patient_page.moc"
