// One patient after another: New Session, the question before a session with
// changes is left, the status bar that names the file, the question before Save
// writes over another patient's session, the shortcuts, the scores a save brings
// up to date, and where the file dialogs start.
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>

#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/scoring.h"
#include "core/session/session_file.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "gui/pages/norms_chart_view.h"
#include "support/app_fixture.h"
#include "support/expected_results_texts.h"
#include "support/items_helpers.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

QString status(AppFixture& f) { return f.app().lbl_status_file->text(); }

// The date of birth is set before _on_dob_changed is called by hand, so the handler works on the
// new value and not on the one it replaces.
void enter_patient(OrvelApp& app, const QString& first, const QString& last, const QString& dob) {
    app.var_first_name.set(first);
    app.var_last_name.set(last);
    app.var_dob.set(dob);
    app._on_dob_changed();
}

const QString ANNA = "Anna";
// fromUtf8 decodes the bytes of the literal, so the ü arrives as one character as long as the
// compiler stores narrow strings as UTF-8.
const QString MUELLER = QString::fromUtf8("M\u00fcller");

// Anna Müller's session, saved with Save As at `path`.
void save_anna(AppFixture& f, const QString& path) {
    // Fills in the details, chooses form A, one item per page and both columns, then gives all 18
    // items an answer in each column. The Results tab is entered last, once the answers are there,
    // so what it shows belongs to them.
    enter_patient(f.app(), ANNA, MUELLER, "03/15/1950");
    f.app().var_clinician.set("Dr. Osei");
    f.choose("A", "paged", "both");
    f.app().responses_unaided = Answers(18, "B");
    f.app().responses_aided = Answers(18, "F");
    f.select_tab(Tab::results);
    const SessionRead read = save_as_and_read(f, path);
    // qFatal ends the run at once. QVERIFY would only return from this helper, and the calling
    // test would go on without its file.
    if (!read.record) qFatal("Anna's session was not saved: %s", read.reason.c_str());
    // Forgets the dialogs of this save, so that a caller's calls.front() is the first dialog of
    // its own steps.
    f.dialogs().clear();
}

// The six lines of the Results page: text and whether each is hidden.
QStringList results_lines(AppFixture& f) {
    QStringList lines;
    for (const char* name : {"lbl_unaided_val", "lbl_aided_val", "lbl_benefit_val",
                             "lbl_unaided_interp", "lbl_aided_interp", "lbl_benefit_interp"}) {
        const auto* label = f.find<QLabel>(name);
        // isHidden asks for the label's own state. isVisible would also be false for a label that
        // is merely on a tab not in front.
        lines << label->text() + (label->isHidden() ? " [hidden]" : "");
    }
    return lines;
}

// The opened fixture integer_scores.ORV in a file of its own, with its layout `layout`.
QString copy_of_chen(const QString& path, const QByteArray& layout = "all") {
    // The replacement matches text, not JSON: it needs the fixture to spell the key without a
    // space after the colon. With another spacing nothing would be replaced and the copy would
    // keep its layout "all".
    QByteArray bytes = read_bytes(session_fixture("integer_scores.ORV"));
    bytes.replace("\"layout\":\"all\"", "\"layout\":\"" + layout + "\"");
    write_bytes(path, bytes);
    return path;
}

// Gives the titles of the questions alone, in the order they were asked. Infos, errors and file
// dialogs are left out, so an empty list means that nothing had to be answered.
QStringList questions_asked(AppFixture& f) {
    QStringList titles;
    for (const DialogCall& call : f.dialogs().calls) {
        if (call.kind == "question") titles << call.title;
    }
    return titles;
}

}  // namespace

// Qt Test runs each private slot as a test and calls a slot ending in _data first to fill the
// table for the test of the same name. A test builds its own AppFixture, scripts the answers of
// the coming dialogs, runs the command and then looks at the recorded calls, the app's fields and
// the files. The fixture is local to the test, so it is gone before cleanup deletes the folder it
// wrote to.
class TestSessionLifecycle : public QObject {
    Q_OBJECT

private slots:
    // Runs before every row of a table too, not just before every test. The rows of
    // replace_question share their file names, so a Jan.ORV left by the "Save As..." row would
    // make the "Cancel" row fail.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    void cleanup() { dir_.reset(); }

    void new_session_is_a_fresh_start();
    void next_patient_after_a_new_session_is_saved_alone();
    void guarded_commands_data();
    void guarded_commands();
    void unsaved_changes_question();
    void a_session_without_changes_is_never_asked_about_data();
    void a_session_without_changes_is_never_asked_about();
    void every_kind_of_change_counts_data();
    void every_kind_of_change_counts();
    void replace_question_data();
    void replace_question();
    void only_another_patients_session_is_asked_about_data();
    void only_another_patients_session_is_asked_about();
    void status_follows_every_command();
    void shortcuts_data();
    void shortcuts();
    void tooltips_name_the_shortcuts();
    void save_brings_stale_scores_up_to_date_data();
    void save_brings_stale_scores_up_to_date();
    void opened_session_saved_unchanged_keeps_its_scores_to_the_byte();
    void file_dialogs_start_by_the_file_then_the_last_folder();
    void file_dialogs_start_in_the_documents_folder();

private:
    // Only puts the name behind the folder's path; nothing is created. Tests rely on this to name
    // files and folders that do not exist.
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

// Moves as much as possible away from its starting value first, so that a field New Session
// forgets shows up as a difference. The checks then go through the holders, the buttons, the
// answers, the pages and the status bar in turn.
void TestSessionLifecycle::new_session_is_a_fresh_start() {
    AppFixture f;
    OrvelApp& app = f.app();
    save_anna(f, path("Mueller.ORV"));
    // A change after the save makes the session unsaved again, which is why New Session has a
    // question to ask further down.
    app.var_test_type.set("unaided");
    app.var_gender.set("female");
    f.select_tab(Tab::results);  // the aided lines hidden, the unaided ones written
    QVERIFY(!app.results_chart->chart().empty());
    QVERIFY(!app.lbl_answered->isHidden());
    app.var_layout.set("all");
    f.select_tab(Tab::items);
    // Any index but 0 would do: the check after the reset expects 0, which an untouched index
    // would pass without proving anything.
    app.current_q_index = 7;
    f.select_tab(Tab::open);
    // The answer has to be queued before the click, because the click runs the whole command,
    // question included, before it returns.
    f.dialogs().next_choice("Discard");

    QTest::mouseClick(f.find<QPushButton>("btn_new_session"), Qt::LeftButton);

    QCOMPARE(questions_asked(f), QStringList{"Unsaved changes"});
    const SessionSnapshot s = snapshot(app);
    // One of the ten holders is not blank after the reset: the third starts with a date. A reset
    // that simply emptied all of them would fail here.
    QCOMPARE(s.holders, QStringList({"", "", "12/20/2026", "", "", "", "", "", "", ""}));
    for (const auto* list :
         {&app.gender_radios, &app.form_radios, &app.layout_radios, &app.type_radios}) {
        // The buttons are checked apart from the holders, since a holder can be empty while its
        // radio button still shows the old choice.
        for (const QRadioButton* button : *list) QVERIFY(!button->isChecked());
    }
    QCOMPARE(s.responses_unaided, Answers(18, ""));
    QCOMPARE(s.responses_aided, Answers(18, ""));
    QVERIFY(!s.global_unaided && !s.global_aided && !s.global_benefit);
    QVERIFY(!s.current_file);
    QCOMPARE(s.loaded_info, QString());
    QCOMPARE(s.current_tab, Tab::patient);
    // No form is chosen now, yet the list of questions is not empty: it goes back to form A's,
    // with the first item as the current one.
    QVERIFY(app.current_questions == FORM_A_QUESTIONS);
    QCOMPARE(app.current_q_index, 0);
    QVERIFY(!app.mode);
    // The all-items page was built just before the reset, so this shows that its widgets were
    // removed and not only hidden.
    QVERIFY(app.tab_items->findChildren<QWidget*>().isEmpty());
    QCOMPARE(results_lines(f), INITIAL_RESULTS);
    QVERIFY(app.lbl_answered->isHidden());
    QVERIFY(app.results_chart->chart().empty());
    QVERIFY(app.results_chart->isHidden());
    QVERIFY(!app.unsaved_changes);
    QCOMPARE(status(f), QString("New session (not saved)"));
    // The last patient's file is as it was saved.
    QCOMPARE(read_session(path("Mueller.ORV")).record->patient.last_name, utf8(MUELLER));
}

// After a save and a New Session, the next patient is given the questionnaire
// through the pages: nothing of the first patient is saved or scored for them.
void TestSessionLifecycle::next_patient_after_a_new_session_is_saved_alone() {
    AppFixture f;
    OrvelApp& app = f.app();
    save_anna(f, path("Mueller.ORV"));
    // Kept to compare at the end: the second patient's save must not change a byte of the first
    // patient's file.
    const QByteArray first_file = read_bytes(path("Mueller.ORV"));
    QTest::keyClick(&f.root(), Qt::Key_N, Qt::ControlModifier);
    QVERIFY(questions_asked(f).isEmpty());  // saved just before

    QTest::keyClicks(f.find<QLineEdit>("last_name_entry"), "van Dijk");
    for (const char* name : {"form_A", "layout_paged", "type_both"}) {
        QVERIFY2(f.click_radio(name) != nullptr, name);
    }
    f.select_tab(Tab::items);
    QCoreApplication::processEvents();  // the page is laid out
    QCOMPARE(app.q_label->text().left(8), QString("Item 1: "));
    // The number in a button's name counts from 0, and so do the letters: unaided_3 is "D",
    // aided_5 is "F" and unaided_2 is "C". The expected answers below follow from this, with item
    // 1 at index 0.
    QVERIFY(f.click_radio("unaided_3") != nullptr);
    QVERIFY(f.click_radio("aided_5") != nullptr);
    QTest::mouseClick(app.btn_next, Qt::LeftButton);
    QVERIFY(f.click_radio("unaided_2") != nullptr);
    // Item 2's aided answer is left alone: it must not be Anna's "F".
    QCOMPARE(f.find<QRadioButton>("aided_5")->isChecked(), false);

    f.dialogs().next_path(path("van_Dijk.ORV"));
    QTest::keyClick(&f.root(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs().calls.front().kind, QString("save_file"));  // no file yet
    // The suggested file name is made from the last name, with the space turned into an
    // underscore: "van Dijk" gives "van_Dijk".
    QCOMPARE(f.dialogs().calls.front().text, QString("van_Dijk"));
    const SessionRead read = read_session(path("van_Dijk.ORV"));
    QVERIFY2(read.record, read.reason.c_str());
    const Answers unaided = answers({{0, "D"}, {1, "C"}});
    const Answers aided = answers({{0, "F"}});
    QCOMPARE(read.record->responses_unaided, std::optional(unaided));
    QCOMPARE(read.record->responses_aided, std::optional(aided));
    // Only a last name was typed for this patient, so anything found in these three fields could
    // only have stayed behind from Anna.
    QCOMPARE(read.record->patient.first_name, std::string());
    QCOMPARE(read.record->patient.dob, std::string());
    QCOMPARE(read.record->patient.clinician, std::string());
    // Scored from these answers, though the Results tab was never entered.
    const GlobalScores expected = compute_global_scores(unaided, aided, "A", TestType::both);
    QVERIFY(read.record->scores.global_unaided);
    QCOMPARE(read.record->scores.global_unaided->as_double(), *expected.unaided);
    QCOMPARE(read.record->scores.global_aided->as_double(), *expected.aided);
    QCOMPARE(read_bytes(path("Mueller.ORV")), first_file);
}

void TestSessionLifecycle::guarded_commands_data() {
    QTest::addColumn<QString>("command");  // "close", "new" or "open"
    QTest::addColumn<bool>("has_file");    // the session was saved once, then changed
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("save_as");  // the Save As dialog: "path", "cancel", or none
    QTest::addColumn<bool>("goes_ahead");
    QTest::addColumn<bool>("saved");  // the changed session is in the file
    // Three commands with six outcomes each make 18 rows. goes_ahead and saved are separate
    // because Discard goes ahead without saving, so neither follows from the other.
    for (const char* command : {"close", "new", "open"}) {
        const QByteArray c(command);
        QTest::newRow(c + ", Save to the current file") << command << true << "Save"
                                                        << "" << true << true;
        QTest::newRow(c + ", Save with Save As") << command << false << "Save"
                                                 << "path" << true << true;
        QTest::newRow(c + ", Save As cancelled") << command << false << "Save"
                                                 << "cancel" << false << false;
        // The value "fail" scripts no dialog. It tells the test to point the current file into a
        // folder that does not exist, so the save is tried and cannot be written.
        QTest::newRow(c + ", Save fails") << command << true << "Save"
                                          << "fail" << false << false;
        QTest::newRow(c + ", Discard") << command << true << "Discard"
                                       << "" << true << false;
        QTest::newRow(c + ", Cancel") << command << true << "Cancel"
                                      << "" << false << false;
    }
}

// Closing the window, New Session and "Browse and Load..." each ask first when
// the session has changes; a save that is cancelled or fails stops the command.
void TestSessionLifecycle::guarded_commands() {
    QFETCH(QString, command);
    QFETCH(bool, has_file);
    QFETCH(QString, answer);
    QFETCH(QString, save_as);
    QFETCH(bool, goes_ahead);
    QFETCH(bool, saved);
    AppFixture f;
    OrvelApp& app = f.app();
    const QString file = path("Mueller.ORV");
    const QString other = path("other.ORV");
    write_bytes(other, R"({"patient": {"last_name": "Ng"}})");
    if (has_file) {
        save_anna(f, file);
        // Set after save_anna, so a good file with "Dr. Osei" stays at `file` while the next save
        // aims at the folder "gone", which nobody creates.
        if (save_as == "fail") app.current_file = path("gone/Mueller.ORV");
    } else {
        enter_patient(app, ANNA, MUELLER, "03/15/1950");
    }
    // With no file yet, the entered patient is already a change; with a file, this line is what
    // makes the session unsaved. The new clinician also marks which version a file holds.
    app.var_clinician.set("Dr. Lind");  // the change since the save
    QVERIFY(app.unsaved_changes);

    f.dialogs().next_choice(answer);
    // The paths are queued in the order the dialogs open: the one for Save As comes before the one
    // for the open dialog. Swapped, the session would be saved over other.ORV.
    if (save_as == "path") f.dialogs().next_path(file);
    if (save_as == "cancel") f.dialogs().next_cancel();
    if (command == "open") f.dialogs().next_path(other);
    if (command == "close") f.root().close();
    if (command == "new") app.new_session();
    if (command == "open") app.load_file_from_dialog();

    QCOMPARE(f.dialogs().messages().front().title, QString("Unsaved changes"));
    // Only the choices are checked for leftovers. When "open" is stopped, the path queued for its
    // file dialog is rightly never used.
    QVERIFY(f.dialogs().choices.empty());
    const auto opened = std::count_if(f.dialogs().calls.begin(), f.dialogs().calls.end(),
                                      [](const DialogCall& c) { return c.kind == "open_file"; });
    // The file dialog may open only after the question is settled: a stopped command must not even
    // let the user pick a file.
    QCOMPARE(opened, command == "open" && goes_ahead ? 1 : 0);
    if (command == "close") QCOMPARE(f.root().isHidden(), goes_ahead);
    if (command == "new") QCOMPARE(app.var_last_name.get().isEmpty(), goes_ahead);
    if (command == "open") {
        // A stopped "open" leaves the old patient on the page; one that went ahead shows the name
        // from other.ORV.
        QCOMPARE(app.var_last_name.get(), goes_ahead ? QString("Ng") : MUELLER);
        if (goes_ahead) QCOMPARE(app.current_file, std::optional(other));
    }
    if (!goes_ahead) QVERIFY(app.unsaved_changes);
    const SessionRead read = read_session(file);
    // Holds for a file that is not there as well. After "Save As cancelled" there is no record, so
    // the left side is false; after "Discard" or a failed save the record still says "Dr. Osei",
    // which is false too.
    QCOMPARE(read.record && read.record->patient.clinician == "Dr. Lind", saved);
    if (save_as == "fail") QCOMPARE(f.dialogs().messages().last().title, QString("Error"));
}

void TestSessionLifecycle::unsaved_changes_question() {
    AppFixture f;
    f.app().var_last_name.set("Ng");
    f.dialogs().next_choice("Cancel");
    f.app().new_session();
    const DialogCall& call = f.dialogs().calls.front();
    QCOMPARE(call.kind, QString("question"));
    QCOMPARE(call.title, QString("Unsaved changes"));
    QCOMPARE(call.text, QString("Save the changes to this session first?"));
    QVERIFY(call.standard_buttons);
    QCOMPARE(call.buttons, QStringList({"Save", "Discard", "Cancel"}));
    // Enter saves and Escape cancels, so neither key can throw the changes away by itself. The two
    // indexes count within the list of buttons compared above.
    QCOMPARE(call.buttons[call.default_button], QString("Save"));
    QCOMPARE(call.buttons[call.escape_button], QString("Cancel"));
    QCOMPARE(f.app().var_last_name.get(), QString("Ng"));
}

void TestSessionLifecycle::a_session_without_changes_is_never_asked_about_data() {
    QTest::addColumn<QString>("before");
    QTest::newRow("fresh start") << "start";
    QTest::newRow("opened") << "open";
    QTest::newRow("opened, every tab visited in both layouts") << "visit";
    QTest::newRow("opened with a date of birth the check empties") << "bad dob";
    QTest::newRow("saved") << "save";
    QTest::newRow("new session") << "new";
    QTest::newRow("date of birth checked again") << "dob again";
}

// Building the pages, opening a file, the date check and New Session's own
// emptying are no changes of the session.
void TestSessionLifecycle::a_session_without_changes_is_never_asked_about() {
    QFETCH(QString, before);
    AppFixture f;
    OrvelApp& app = f.app();
    const QString fixture = session_fixture("integer_scores.ORV");
    if (before == "open") open_session(f, fixture);
    if (before == "visit") {
        // Opens the same file name twice with a different layout inside, so each kind of items
        // page is built once from an opened session.
        for (const char* layout : {"all", "paged"}) {
            open_session(f, copy_of_chen(path("Chen.ORV"), layout));
            QVERIFY(!app.unsaved_changes);
            // The items tab comes first and last, so its page is also entered again after the
            // other tabs, when answers are already set on it.
            for (Tab tab : {Tab::items, Tab::results, Tab::open, Tab::patient, Tab::items}) {
                f.select_tab(tab);
            }
        }
        // The last round was the paged one; its item label shows that the one-item page was really
        // built.
        QVERIFY(app.q_label);
    }
    if (before == "bad dob") {
        // February has no 30th, so opening this file brings up the date check. The check empties
        // the field itself, and that must not count as a change by the user.
        write_bytes(path("bad.ORV"), R"({"patient": {"last_name": "Ng", "dob": "02/30/1960"}})");
        open_session(f, path("bad.ORV"));
        QCOMPARE(f.dialogs().messages().size(), 1);  // "Invalid date"
        QCOMPARE(app.var_dob.get(), QString());
    }
    if (before == "save") save_anna(f, path("Mueller.ORV"));
    if (before == "new") {
        app.var_last_name.set("Ng");
        discarding_changes(f, [&] { app.new_session(); });
    }
    if (before == "dob again") {
        open_session(f, fixture);
        // The handler runs again on a date that has not changed. Writing the same age a second
        // time must leave the session without changes.
        app._on_dob_changed();  // sets the same age again
    }
    QVERIFY(!app.unsaved_changes);
    QVERIFY(!status(f).contains("unsaved"));

    // Now the three guarded commands run one after another: New Session, opening a file, closing
    // the window. Clearing the record first drops the question that the "new" row had to answer.
    // An unexpected question would get its Escape answer, so the window would stay open and the
    // last check would fail as well.
    f.dialogs().clear();
    app.new_session();
    f.dialogs().next_path(fixture);
    app.load_file_from_dialog();
    f.root().close();
    QVERIFY(questions_asked(f).isEmpty());
    QVERIFY(f.root().isHidden());
}

void TestSessionLifecycle::every_kind_of_change_counts_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("scores");  // the scores no longer match
    QTest::newRow("typing a name") << "type" << false;
    QTest::newRow("choosing a gender") << "gender" << false;
    QTest::newRow("choosing the layout") << "layout" << false;
    QTest::newRow("choosing the test type") << "test type" << true;
    QTest::newRow("choosing the form") << "form" << true;
    QTest::newRow("an answer on the one-item page") << "paged answer" << true;
    QTest::newRow("a letter on the all-items page") << "all answer" << true;
}

void TestSessionLifecycle::every_kind_of_change_counts() {
    QFETCH(QString, change);
    QFETCH(bool, scores);
    AppFixture f;
    OrvelApp& app = f.app();
    // Form B, both columns, a male patient.
    const QString file = copy_of_chen(path("Chen.ORV"), change == "paged answer" ? "paged" : "all");
    open_session(f, file);
    QCOMPARE(status(f), QString("File: Chen.ORV"));
    if (change.endsWith("answer")) {
        f.select_tab(Tab::items);
        QCoreApplication::processEvents();  // the page is laid out
    }
    // Opening the file and building the items page fill in many fields; the test has to start from
    // an unchanged session or the change below would prove nothing.
    QVERIFY(!app.unsaved_changes);

    if (change == "type") QTest::keyClicks(f.find<QLineEdit>("first_name_entry"), "x");
    if (change == "gender") QVERIFY(f.click_radio("gender_other") != nullptr);
    if (change == "layout") QVERIFY(f.click_radio("layout_paged") != nullptr);
    if (change == "test type") {
        QVERIFY(f.click_radio("type_unaided") != nullptr);
    }
    if (change == "form") {
        // Choosing another form while there are answers asks first, so the consent is queued
        // before the click. Without it the form would stay as it was.
        f.dialogs().next_choice("Change Form");
        QVERIFY(f.click_radio("form_A") != nullptr);
    }
    if (change == "paged answer") {
        QVERIFY(f.click_radio("unaided_0") != nullptr);
    }
    // A combo box signals only when its index really changes, so the fixture's second aided answer
    // must not already be the one at index 2.
    if (change == "all answer") f.find<QComboBox>("aided_letter_1")->setCurrentIndex(2);

    QVERIFY(app.unsaved_changes);
    // Checked in both directions: a name, a gender or a layout must leave the scores valid, while
    // the test type, the form and an answer must mark them stale.
    QCOMPARE(app.scores_stale, scores);
    QCOMPARE(status(f), QString("File: Chen.ORV (unsaved changes)"));
    QCOMPARE(f.app().lbl_status_file->toolTip(), file);
}

void TestSessionLifecycle::replace_question_data() {
    QTest::addColumn<QString>("answer");  // empty: Escape
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("saved_as");
    QTest::newRow("Replace") << "Replace" << true << false;
    QTest::newRow("Save As...") << "Save As..." << false << true;
    QTest::newRow("Cancel") << "Cancel" << false << false;
    QTest::newRow("Escape") << "" << false << false;
}

// The next patient's details typed over the last patient's saved session: Save
// asks before it writes over the file.
void TestSessionLifecycle::replace_question() {
    QFETCH(QString, answer);
    QFETCH(bool, replaced);
    QFETCH(bool, saved_as);
    AppFixture f;
    OrvelApp& app = f.app();
    // The file is named after the second patient but holds Anna's session. The question therefore
    // has to come from what is in the file, not from its name.
    const QString file = path("van_Dijk.ORV");
    save_anna(f, file);
    const QByteArray annas = read_bytes(file);
    enter_patient(app, "Jan", "van Dijk", "07/04/1962");

    if (answer.isEmpty()) {
        // The double gives a question with no scripted answer its Escape answer.
        QTest::ignoreMessage(QtWarningMsg,
                             "FakeDialogs: a question was asked with no scripted answer; escaping");
    } else {
        f.dialogs().next_choice(answer);
    }
    if (saved_as) f.dialogs().next_path(path("Jan.ORV"));
    QTest::mouseClick(f.find<QPushButton>("btn_save"), Qt::LeftButton);

    const DialogCall& call = f.dialogs().calls.front();
    QCOMPARE(call.kind, QString("question"));
    QCOMPARE(call.title, QString("Replace session"));
    QCOMPARE(call.text,
             QString::fromUtf8("van_Dijk.ORV holds the session of Anna M\u00fcller (born "
                               "03/15/1950). Replace it with the session of Jan van "
                               "Dijk (born 07/04/1962)?"));
    QCOMPARE(call.buttons, QStringList({"Replace", "Save As...", "Cancel"}));
    QCOMPARE(call.buttons[call.escape_button], QString("Cancel"));
    // The buttons here carry words of their own, such as "Replace", unlike the question about
    // unsaved changes, which uses the standard ones.
    QVERIFY(!call.standard_buttons);

    // Compares bytes, so with "Save As...", Cancel and Escape the old file must not even have been
    // written again with the same content.
    QCOMPARE(read_bytes(file) == annas, !replaced);
    if (replaced) QCOMPARE(read_session(file).record->patient.last_name, std::string("van Dijk"));
    QCOMPARE(QFile::exists(path("Jan.ORV")), saved_as);
    if (saved_as) {
        // The file dialog follows the question directly, with nothing in between.
        QCOMPARE(f.dialogs().calls[1].kind, QString("save_file"));
        QCOMPARE(app.current_file, std::optional(path("Jan.ORV")));
    }
    QCOMPARE(app.unsaved_changes, !replaced && !saved_as);
    // The cast is there because count_if returns a wider type than int and QCOMPARE wants both
    // sides to have the same type.
    const int infos =
        static_cast<int>(std::count_if(f.dialogs().calls.begin(), f.dialogs().calls.end(),
                                       [](const DialogCall& c) { return c.title == "Saved"; }));
    QCOMPARE(infos, replaced || saved_as ? 1 : 0);
}

void TestSessionLifecycle::only_another_patients_session_is_asked_about_data() {
    QTest::addColumn<QByteArray>("held");  // the file's bytes; empty: no file
    QTest::addColumn<bool>("asks");
    // The clinician and the answers differ, but the names and the date of birth are the same, and
    // those are what tell patients apart.
    QTest::newRow("the same patient, other details")
        << QByteArray(
               R"({"patient": {"first_name": "Anna", "last_name": "Chen", "dob": "03/15/1950",
            "clinician": "Dr. Osei"}, "responses_unaided": ["G"]})")
        << false;
    QTest::newRow("a session that names nobody") << QByteArray("{}") << false;
    // A detail missing from the file is no difference. The file knows only "Chen", the session
    // also has "Anna" and 03/15/1950, and Save does not ask.
    QTest::newRow("the first name filled in only now")
        << QByteArray(R"({"patient": {"last_name": "Chen"}})") << false;
    QTest::newRow("no file any more") << QByteArray() << false;
    // This text is not JSON, so no patient can be read from it and there is nobody to ask about;
    // the save goes straight over it.
    QTest::newRow("not a session") << QByteArray("first_name=Ana\n") << false;
    QTest::newRow("another last name")
        << QByteArray(R"({"patient": {"first_name": "Anna", "last_name": "Cheng"}})") << true;
    // One detail that differs is enough: this file has no last name to compare, but "Li" is not
    // "Anna".
    QTest::newRow("another first name")
        << QByteArray(R"({"patient": {"first_name": "Li"}})") << true;
    QTest::newRow("another date of birth")
        << QByteArray(R"({"patient": {"last_name": "Chen", "dob": "03/15/1951"}})") << true;
}

void TestSessionLifecycle::only_another_patients_session_is_asked_about() {
    QFETCH(QByteArray, held);
    QFETCH(bool, asks);
    AppFixture f;
    const QString file = path("Chen.ORV");
    if (!held.isEmpty()) write_bytes(file, held);
    // The path is set directly instead of opening the file, so the app has not seen what it holds.
    // Save has to read it at that moment to decide whether to ask.
    f.app().current_file = file;
    enter_patient(f.app(), "Anna", "Chen", "03/15/1950");
    f.app().var_clinician.set("Dr. Lind");
    if (asks) f.dialogs().next_choice("Replace");
    f.app().save_file_quick();
    QCOMPARE(questions_asked(f), asks ? QStringList{"Replace session"} : QStringList{});
    // In each row the save goes through in the end, with or without the question, so the new
    // clinician must be in the file.
    QCOMPARE(read_session(file).record->patient.clinician, std::string("Dr. Lind"));
}

void TestSessionLifecycle::status_follows_every_command() {
    AppFixture f;
    OrvelApp& app = f.app();
    auto* bar = f.find<QStatusBar>("status_file");
    QVERIFY(bar != nullptr);
    QVERIFY(bar->isVisible());
    // QRect::bottom is the last row still inside the rectangle, so a bar that starts directly
    // below the tabs has a top one greater than it.
    QVERIFY(bar->geometry().top() >= app.notebook->geometry().bottom());
    QCOMPARE(status(f), QString("New session (not saved)"));
    app.var_last_name.set("Chen");
    // Without a file the text is the same before and after a change: it already says that nothing
    // is saved.
    QCOMPARE(status(f), QString("New session (not saved)"));

    const QString first = path("Chen.ORV");
    save_as_and_read(f, first);
    QCOMPARE(status(f), QString("File: Chen.ORV"));
    QCOMPARE(bar->toolTip(), first);
    QCOMPARE(app.lbl_loaded_info->text(), "Saved as:\n" + first);

    app.var_clinician.set("Dr. Lind");
    QCOMPARE(status(f), QString("File: Chen.ORV (unsaved changes)"));
    app.save_file_quick();
    QCOMPARE(status(f), QString("File: Chen.ORV"));

    // A Save As that fails keeps its path for Save, and the changes unsaved.
    app.var_clinician.set("Dr. Osei");
    const QString missing = path("no such folder/Chen 2.ORV");
    f.dialogs().next_path(missing);
    app.save_file_as();
    QCOMPARE(status(f), QString("File: Chen 2.ORV (unsaved changes)"));
    QCOMPARE(bar->toolTip(), missing);
    // The status bar has moved on to the path that failed, while this label still names the last
    // file that was really written.
    QCOMPARE(app.lbl_loaded_info->text(), "Saved as:\n" + first);

    const QString other = path("Ng.ORV");
    write_bytes(other, R"({"patient": {"last_name": "Ng"}})");
    open_session(f, other);
    QCOMPARE(status(f), QString("File: Ng.ORV"));
    QCOMPARE(app.lbl_loaded_info->text(), "Loaded file:\n" + other);

    app.new_session();
    QCOMPARE(status(f), QString("New session (not saved)"));
    QCOMPARE(bar->toolTip(), QString());
    QCOMPARE(app.lbl_loaded_info->text(), QString());
    QCOMPARE(f.root().windowTitle(), QString("ORVEL Questionnaire"));
}

void TestSessionLifecycle::shortcuts_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QString>("focus");  // objectName of the widget with the focus, or none
    QTest::addColumn<QString>("first_dialog");
    // The keys travel through the table as plain ints and are turned back into Qt's types at the
    // key click.
    const int ctrl = Qt::ControlModifier;
    const int ctrl_shift = Qt::ControlModifier | Qt::ShiftModifier;
#ifdef ORVEL_WITH_PDF
    // Each expected text is the dialog's kind, a space and its title. Ctrl+P depends on the build:
    // with PDF support it opens a file dialog, without it an error is shown.
    const QString pdf = "save_file Save ORVEL report as PDF";
#else
    const QString pdf = "error PDF not available";
#endif
    // Five shortcuts from two places make ten rows: once sent to the window, once to a text field
    // that could swallow the keys.
    for (const char* focus : {"", "first_name_entry"}) {
        const QByteArray in = *focus != '\0' ? QByteArray(", in ") + focus : QByteArray();
        QTest::newRow("Ctrl+S" + in) << int(Qt::Key_S) << ctrl << focus << "info Saved";
        QTest::newRow("Ctrl+Shift+S" + in)
            << int(Qt::Key_S) << ctrl_shift << focus << "save_file Save ORVEL session";
        QTest::newRow("Ctrl+O" + in)
            << int(Qt::Key_O) << ctrl << focus << "question Unsaved changes";
        QTest::newRow("Ctrl+P" + in) << int(Qt::Key_P) << ctrl << focus << pdf;
        QTest::newRow("Ctrl+N" + in)
            << int(Qt::Key_N) << ctrl << focus << "question Unsaved changes";
    }
}

void TestSessionLifecycle::shortcuts() {
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(QString, focus);
    QFETCH(QString, first_dialog);
    AppFixture f;
    save_anna(f, path("Mueller.ORV"));
    f.select_tab(Tab::patient);
    // Leaves a change after the save, so Ctrl+O and Ctrl+N have something to ask about and Ctrl+S
    // has something new to write.
    f.app().var_clinician.set("Dr. Lind");
    // Focus and window shortcuts work only in the active window, so this comes before setFocus and
    // the key click.
    QVERIFY(f.activate());
    QWidget* target = &f.root();
    if (!focus.isEmpty()) {
        target = f.find<QWidget>(focus);
        target->setFocus();
    }
    // A row needs at most some of these: "Cancel" answers a question, the cancelled path closes a
    // file dialog. Both are queued because the rows open different dialogs, and leftovers are not
    // checked.
    f.dialogs().next_choice("Cancel");
    f.dialogs().next_cancel();

    QTest::keyClick(target, Qt::Key(key), Qt::KeyboardModifiers(modifiers));

    QVERIFY(!f.dialogs().calls.isEmpty());
    const DialogCall& call = f.dialogs().calls.front();
    QCOMPARE(call.kind + " " + call.title, first_dialog);
    if (first_dialog == "info Saved") {
        QCOMPARE(read_session(path("Mueller.ORV")).record->patient.clinician,
                 std::string("Dr. Lind"));
    }
    if (!focus.isEmpty()) QCOMPARE(f.find<QLineEdit>(focus)->text(), ANNA);  // nothing typed
}

void TestSessionLifecycle::tooltips_name_the_shortcuts() {
    AppFixture f;
    const QList<QPair<QString, QString>> buttons = {{"btn_save", "(Ctrl+S)"},
                                                    {"btn_save_as", "(Ctrl+Shift+S)"},
                                                    {"btn_save_pdf", "(Ctrl+P)"},
                                                    {"btn_browse_load", "(Ctrl+O)"},
                                                    {"btn_new_session", "(Ctrl+N)"}};
    for (const auto& [name, keys] : buttons) {
        auto* button = f.find<QPushButton>(name);
        QVERIFY2(button != nullptr, qPrintable(name));
        QVERIFY2(button->toolTip().endsWith(keys), qPrintable(button->toolTip()));
    }
    // New Session stands right of "Browse and Load...", in the same row.
    auto* browse = f.find<QPushButton>("btn_browse_load");
    auto* fresh = f.find<QPushButton>("btn_new_session");
    // The tab is brought to the front first, because the positions compared below mean something
    // only once the page has been laid out.
    f.select_tab(Tab::open);
    QCOMPARE(fresh->text(), QString("New Session"));
    QCOMPARE(fresh->mapToGlobal(QPoint()).y(), browse->mapToGlobal(QPoint()).y());
    QVERIFY(fresh->mapToGlobal(QPoint()).x() > browse->mapToGlobal(QPoint()).x());
}

void TestSessionLifecycle::save_brings_stale_scores_up_to_date_data() {
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("unaided");  // the scores written, as in the file
    QTest::addColumn<QString>("aided");
    // The way a number is written tells whether it was worked out again: an untouched score keeps
    // the fixture's "60", while a new whole number comes out as "50.0", as in the test type row.
    QTest::newRow("nothing") << ""
                             << "60"
                             << "50";
    QTest::newRow("the layout") << "layout"
                                << "60"
                                << "50";
    // One unaided answer changes, yet both scores differ from the file's 60 and 50: the save works
    // out the two columns together, not just the one touched.
    QTest::newRow("an answer") << "answer"
                               << "47.27777777777778"
                               << "42.64705882352941";
    // With the unaided column alone there is no aided score, and the file says null instead of
    // keeping the old 50.
    QTest::newRow("the test type") << "test type"
                                   << "50.0"
                                   << "null";
    QTest::newRow("the clinician") << "clinician"
                                   << "60"
                                   << "50";
}

// The file's scores match its answers, whichever way the save starts.
void TestSessionLifecycle::save_brings_stale_scores_up_to_date() {
    QFETCH(QString, change);
    QFETCH(QString, unaided);
    QFETCH(QString, aided);
    AppFixture f;
    OrvelApp& app = f.app();
    const QString file = copy_of_chen(path("Chen.ORV"));
    open_session(f, file);
    f.select_tab(Tab::items);  // the all-items page, Form B, both columns
    if (change == "layout") app.var_layout.set("paged");
    if (change == "answer") f.find<QComboBox>("unaided_letter_0")->setCurrentIndex(6);
    if (change == "test type") app.var_test_type.set("unaided");
    if (change == "clinician") app.var_clinician.set("Dr. Lind");
    QTest::keyClick(&f.root(), Qt::Key_S, Qt::ControlModifier);
    QCOMPARE(f.dialogs().calls.last().title, QString("Saved"));
    const QByteArray saved = read_bytes(file);
    // The comma closes the number: looking for "60," does not match "60.0,", so a score that was
    // needlessly worked out again is caught.
    QVERIFY2(saved.contains("\"global_unaided\": " + unaided.toUtf8() + ","), saved.constData());
    QVERIFY2(saved.contains("\"global_aided\": " + aided.toUtf8() + ","), saved.constData());
}

void TestSessionLifecycle::opened_session_saved_unchanged_keeps_its_scores_to_the_byte() {
    AppFixture f;
    const QString file = copy_of_chen(path("Chen.ORV"));
    open_session(f, file);
    f.select_tab(Tab::items);
    f.select_tab(Tab::open);
    f.select_tab(Tab::patient);
    QTest::keyClick(&f.root(), Qt::Key_S, Qt::ControlModifier);
    // One message in all, the "Saved" info. Ctrl+S over the session's own file asks nothing.
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages()[0].title, QString("Saved"));
    QByteArray expected = golden_session("integer_scores_saved.ORV");
    // The age is the one value that may differ from the golden file, as it depends on the day.
    // Scores, order and spacing have to match exactly.
    expected.replace("\"age\": \"63\"", "\"age\": \"66\"");  // as of today
    QCOMPARE(read_bytes(file), expected);
}

// Each file dialog starts by the current file; without one, in the folder last
// chosen in this run, whichever dialog chose it.
void TestSessionLifecycle::file_dialogs_start_by_the_file_then_the_last_folder() {
    AppFixture f;
    OrvelApp& app = f.app();
    QVERIFY(QDir(dir_->path()).mkpath("sessions") && QDir(dir_->path()).mkpath("reports"));
    const QString sessions = path("sessions");
    const QString reports = path("reports");
    // Walks the calls from the newest back to the first file dialog, whose kind ends in "_file",
    // and passes over messages such as "Saved" that came after it. An empty string means no file
    // dialog has been opened.
    auto last_start = [&f] {
        for (auto call = f.dialogs().calls.crbegin(); call != f.dialogs().calls.crend(); ++call) {
            if (call->kind.endsWith("_file")) return call->start_folder;
        }
        return QString();
    };

    f.dialogs().next_cancel();
    app.save_file_as();
    // Nothing has been chosen yet and the dialog was cancelled, so this is the folder used when
    // there is no other. It is kept for the last check.
    const QString documents = last_start();
    QVERIFY(documents != sessions && documents != QDir::currentPath());

    save_as_and_read(f, sessions + "/Chen.ORV");
    f.dialogs().next_cancel();
    app.save_file_as();
    QCOMPARE(last_start(), sessions);

#ifdef ORVEL_WITH_PDF
    // This dialog still starts in "sessions" but ends in "reports", which makes "reports" the
    // folder chosen last.
    f.dialogs().next_path(reports + "/Chen_ORVEL.pdf");
    app.save_as_pdf();
    QCOMPARE(last_start(), sessions);  // the current file's folder first
#endif
    // New Session drops the current file, so the next dialog has only the last chosen folder to go
    // by.
    discarding_changes(f, [&] { app.new_session(); });
    f.dialogs().next_cancel();
    app.load_file_from_dialog();
#ifdef ORVEL_WITH_PDF
    QCOMPARE(last_start(), reports);  // the PDF's folder was chosen last
#else
    QCOMPARE(last_start(), sessions);
#endif
    // A cancelled dialog chooses no folder; a folder that has gone is passed over.
    save_as_and_read(f, reports + "/Ng.ORV");
    QVERIFY(QFile::remove(reports + "/Ng.ORV"));
    QVERIFY(QDir(reports).removeRecursively());
    f.dialogs().next_cancel();
    app.load_file_from_dialog();
    QCOMPARE(last_start(), documents);
    QVERIFY(f.dialogs().paths.empty());  // every dialog above was opened
    QVERIFY(f.dialogs().choices.empty());
}

void TestSessionLifecycle::file_dialogs_start_in_the_documents_folder() {
    const QByteArray home = qgetenv("HOME");
    const QByteArray config = qgetenv("XDG_CONFIG_HOME");
    // The variables are changed before the fixture is built, and the inner block ends its life
    // before they are put back, so the app sees only the temporary home.
    qputenv("HOME", QFile::encodeName(dir_->path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(path("config")));  // no user-dirs file
    {
        AppFixture f;
        f.dialogs().next_cancel();
        f.app().load_file_from_dialog();
        QCOMPARE(f.dialogs().calls.last().start_folder, dir_->path());  // no Documents: home
        // The folder appears while the app is running, and the next dialog finds it: the place is
        // looked up for each dialog, not once at the start. Both dialogs are cancelled, so no last
        // chosen folder gets in the way.
        QVERIFY(QDir(dir_->path()).mkdir("Documents"));
        f.dialogs().next_cancel();
        f.app().save_file_as();
        QCOMPARE(f.dialogs().calls.last().start_folder, path("Documents"));
    }
    qputenv("HOME", home);
    // qgetenv gives a null array for a variable that was not set. Writing that back would leave it
    // set but empty, so it is removed instead.
    if (config.isNull()) {
        qunsetenv("XDG_CONFIG_HOME");
    } else {
        qputenv("XDG_CONFIG_HOME", config);
    }
}

// Supplies main with the application object that widgets need. The generated moc file is included
// after it because the class with Q_OBJECT lives in a .cpp file and not in a header.
QTEST_MAIN(TestSessionLifecycle)
#include "test_session_lifecycle.moc"
