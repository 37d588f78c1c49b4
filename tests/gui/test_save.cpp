// Save As and Save: the dialog, the proposed name, the text written, the current
// file, and a failed write that leaves the earlier file as it was.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>

#include "core/report/pdf_availability.h"
#include "core/session/session_file.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"
#include "support/session_helpers.h"
#include "support/without_read_override.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

// Makes one single-character string per character, so "BCA" becomes "B", "C", "A". The loop stops
// at the terminating zero: empty text gives no answers, and a null pointer is not allowed.
Answers letters(const char* text) {
    Answers out;
    for (const char* c = text; *c != '\0'; ++c) out.emplace_back(1, *c);
    return out;
}

// Renders the app's state at the moment of the call, so it must come after the save and before any
// further change. Comparing a file with it shows that the save wrote the current state in full;
// the layout itself is held by the golden files in other tests.
QByteArray saved_text(OrvelApp& app) {
    return QByteArray::fromStdString(session_text(app._collect_state()));
}

// Writes `text` into the entry the way `way` says, with no keystroke.
void write_into(QLineEdit* entry, const QString& way, const QString& text) {
    // QLineEdit emits textChanged for setText but not textEdited, so a program that listened for
    // typing alone would miss this change.
    if (way == "setText") {
        entry->setText(text);
        return;
    }
    // What an on-screen keyboard or dictation does.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry);
    // QVERIFY returns from this helper alone. The test is marked as failed, yet the caller carries
    // on with the entry unchanged.
    QVERIFY(accessible != nullptr);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    QVERIFY(editable != nullptr);
    if (way == "accessible insert") {
        // The offset equals the length of the text, which makes the insertion an append: " Maria"
        // goes in at offset 3 of "Ana".
        editable->insertText(static_cast<int>(entry->text().size()), text);
    } else {
        // The range from 0 to the current length covers the whole text, so nothing of the old
        // value remains.
        editable->replaceText(0, static_cast<int>(entry->text().size()), text);
    }
}

// The saved member of `name`: a patient value, or entry 2 of an answer array.
QString saved_member(const SessionRecord& record, const QString& name) {
    // Names are matched in turn, and whatever matches none of them falls through to the aided
    // answers.
    if (name == "first_name_entry") return QString::fromStdString(record.patient.first_name);
    if (name == "last_name_entry") return QString::fromStdString(record.patient.last_name);
    if (name == "dob_entry") return QString::fromStdString(record.patient.dob);
    if (name == "clinician_entry") return QString::fromStdString(record.patient.clinician);
    // Index 2 is the third answer, counted from zero. The answer arrays are dereferenced without a
    // test, so the record must hold both, which the calling test ensures by choosing "both".
    if (name == "unaided_letter_2") return QString::fromStdString(record.responses_unaided->at(2));
    return QString::fromStdString(record.responses_aided->at(2));
}

// Acts as an ordinary user while it lives, where the tests run as root: root may
// write any file, and the refusals of what a user may not write would not show.
class AsOrdinaryUser {
public:
    // Does nothing when the effective user is not root, since such a process is already held to
    // ordinary permissions.
    AsOrdinaryUser() {
        if (geteuid() != 0) return;
        // The group is changed first: once the effective user is no longer root, the process may
        // not switch to a foreign group. The flag is set when both calls succeed. Only the
        // effective ids change, which is what lets the destructor return to root.
        dropped_ = setegid(65534) == 0 && seteuid(65534) == 0;
    }
    // Goes back in the opposite order, user before group, because it takes root's rights again to
    // set the group to 0.
    ~AsOrdinaryUser() {
        if (dropped_) (void)(seteuid(0) == 0 && setegid(0) == 0);
    }
    // A copy would carry the same flag, and its destructor would bring root back while the first
    // object still lives.
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;
    // True if the rights were dropped or were never root's. It is false when the process is still
    // effectively root, and the tests check it before they run a command whose refusal depends on
    // permissions.
    bool ok() const { return dropped_ || geteuid() != 0; }

private:
    bool dropped_ = false;
};

// If the node could not be examined, exists stays false and info stays zeroed, so its mode matches
// no file type.
struct NodeState {
    bool exists = false;
    struct stat info {};
};

// Uses lstat, which describes a symbolic link itself instead of following it. A path replaced by
// another kind of node is therefore seen as what it has become.
NodeState node_state(const QString& path) {
    NodeState state;
    state.exists = lstat(QFile::encodeName(path).constData(), &state.info) == 0;
    return state;
}

}  // namespace

// Qt Test runs the private slots as tests, except init, cleanup and those ending in _data, which
// supply the rows for the test of the same name. init and cleanup surround each row, so every row
// starts with its own empty folder and its own AppFixture. The tests queue the answers for the
// dialogs first, run a command, then examine the recorded calls and the files.
class TestSave : public QObject {
    Q_OBJECT

private slots:
    // A new folder for each row keeps files left by one row from raising a replace question in the
    // next.
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
    // Destroying the QTemporaryDir removes the folder with what is in it, so paths from path() are
    // of no use afterwards.
    void cleanup() { dir_.reset(); }

    void dialog_options();
    void proposed_name_data();
    void proposed_name();
    void cancelled_dialog_changes_nothing();
    void fresh_session_text();
    void full_session_text_after_scoring();
    void names_with_escapes();
    void save_writes_over_the_current_file_without_asking();
    void failed_write_leaves_the_earlier_file();
    void file_with_the_longest_name_is_saved_over();
    void missing_folder_is_reported_and_tried_again();
    void results_page_buttons();
    void the_record_follows_every_change_of_a_widget_data();
    void the_record_follows_every_change_of_a_widget();
    void refuses_what_it_must_not_replace_data();
    void refuses_what_it_must_not_replace();
    void a_dangling_link_gets_its_file_data();
    void a_dangling_link_gets_its_file();
    void commands_check_a_date_still_being_typed_data();
    void commands_check_a_date_still_being_typed();
    void one_question_before_a_file_is_replaced_data();
    void one_question_before_a_file_is_replaced();
    void a_corrected_date_of_birth_is_no_other_patient();
    void status_after_a_failed_or_cancelled_save_data();
    void status_after_a_failed_or_cancelled_save();

private:
    // Runs the command named `command` on `target`: through the Save As or Save as
    // PDF dialog, or Save onto the current file.
    void run_command(AppFixture& f, const QString& command, const QString& target);
    // Joins the name to the folder without creating or checking anything. The name may contain a
    // subfolder, as in "files/real.ORV", and dir_ must be set, which holds between init and
    // cleanup.
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSave::dialog_options() {
    AppFixture f;
    // The answer is queued before the command runs, since the command has finished with the dialog
    // by the time it returns. Cancelling is enough here, as the options are recorded when the
    // dialog is asked for.
    f.dialogs().next_cancel();
    f.app().save_file_as();
    QCOMPARE(f.dialogs().calls.size(), 1);
    const DialogCall& call = f.dialogs().calls.front();
    QCOMPARE(call.kind, QString("save_file"));
    QCOMPARE(call.title, QString("Save ORVEL session"));
    QCOMPARE(call.default_suffix, QString("ORV"));
    QCOMPARE(call.types.size(), 3);
    QCOMPARE(call.types[0].label, QString("ORVEL files"));
    QCOMPARE(call.types[0].pattern, QString("*.ORV"));
    QCOMPARE(call.types[1].label, QString("JSON files"));
    QCOMPARE(call.types[1].pattern, QString("*.json"));
    QCOMPARE(call.types[2].label, QString("All files"));
    QCOMPARE(call.types[2].pattern, QString("*.*"));
}

void TestSave::proposed_name_data() {
    QTest::addColumn<QString>("last_name");
    QTest::addColumn<QString>("proposed");
    QTest::newRow("no last name") << ""
                                  << "orvel_session";
    QTest::newRow("one word") << "Moreau"
                              << "Moreau";
    QTest::newRow("blanks around and between") << "  de Vries "
                                               << "de_Vries";
    // Blanks inside the name are replaced one by one and a run is not collapsed: the two blanks in
    // "van  der Berg" give two underscores.
    QTest::newRow("each blank becomes one _") << "van  der Berg"
                                              << "van__der_Berg";
    QTest::newRow("tab inside kept, tabs at the ends trimmed") << "\tvan\tDijk\t"
                                                               << "van\tDijk";
    // Blanks alone are trimmed to nothing and the proposal is then empty, unlike the row with no
    // last name at all, which expects "orvel_session".
    QTest::newRow("only blanks") << "   "
                                 << "";
}

void TestSave::proposed_name() {
    QFETCH(QString, last_name);
    QFETCH(QString, proposed);
    AppFixture f;
    f.app().var_last_name.set(last_name);
    f.dialogs().next_cancel();
    f.app().save_file_as();
    // The dialog is the first recorded call, and its text is the name it was opened with.
    // Cancelling it afterwards does not affect what was proposed.
    QCOMPARE(f.dialogs().calls.front().text, proposed);
}

void TestSave::cancelled_dialog_changes_nothing() {
    AppFixture f;
    f.dialogs().next_cancel();
    f.app().save_file_quick();  // no current file yet: asks
    QVERIFY(!f.app().current_file);
    QVERIFY(f.dialogs().messages().isEmpty());
    QVERIFY(QDir(dir_->path()).isEmpty());

    // The second Save proves that the cancel left no current file behind: with one remembered,
    // Save would write to it without opening a dialog.
    f.dialogs().next_cancel();
    f.app().save_file_quick();  // asks again
    QCOMPARE(f.dialogs().calls.size(), 2);
    QCOMPARE(f.dialogs().calls[1].kind, QString("save_file"));
    QVERIFY(!f.app().current_file);
}

void TestSave::fresh_session_text() {
    AppFixture f;
    const QString target = path("fresh.ORV");
    f.dialogs().next_path(target);
    f.app().save_file_quick();
    // Compares bytes with a stored file, so indentation, member order and line ends count as well
    // as the values.
    QCOMPARE(read_bytes(target), golden_session("fresh.ORV"));
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
    // messages() leaves out the file dialog, so one entry means that the "Saved" box was the sole
    // box shown.
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages()[0].kind, QString("info"));
    QCOMPARE(f.dialogs().messages()[0].title, QString("Saved"));
    QCOMPARE(f.dialogs().messages()[0].text, "File saved:\n" + target);
}

void TestSave::full_session_text_after_scoring() {
    AppFixture f;
    OrvelApp& app = f.app();
    app.var_first_name.set("Ana");
    app.var_last_name.set("Moreau");
    app.var_dob.set("03/04/1950");
    // The variable is set from code and no entry loses focus here, so the handler for a changed
    // date is called directly.
    app._on_dob_changed();
    app.var_gender.set("female");
    app.var_clinician.set("Dr. Osei");
    f.choose("A", "paged", "both");
    // Eighteen answers for each of the two conditions that "both" selects, written as one letter
    // per item.
    app.responses_unaided = letters("BCABDCFBGACBEDFGAC");
    app.responses_aided = letters("DEEFDGEFCDEFBEFCDE");
    // This step comes before the save so that the state written to the file is the one after
    // scoring.
    f.select_tab(Tab::results);  // scores the answers

    const QString target = path("Moreau.ORV");
    f.dialogs().next_path(target);
    app.save_file_as();
    QCOMPARE(read_bytes(target), golden_session("full_both.ORV"));
}

void TestSave::names_with_escapes() {
    AppFixture f;
    OrvelApp& app = f.app();
    // These values mix the cases a JSON writer must tell apart: a quote and a tab here, a
    // backslash, a plain slash, an accented letter and a character beyond the 16-bit range on the
    // next line.
    app.var_first_name.set(QString::fromUtf8("Ren\u00e9e\t\"Jo\""));
    app.var_last_name.set(QString::fromUtf8("O\\Brien/Sm\u00e9th \U0001F600"));
    app.var_dob.set("1/2/1950");
    // The age is set by hand, because this test does not run the handler for a changed date.
    app.var_age.set("76");
    app.var_gender.set("other");
    // Control characters below 0x20, such as 0x01 and the line feed, must be escaped in a JSON
    // string, while 0x7f need not be. The golden file fixes how each one is written.
    app.var_clinician.set(QString::fromUtf8("Dr.\x7f\x01\b\f\r\n\u2019s \u4e2d"));
    f.choose("B", "all", "unaided");

    const QString target = path("names.ORV");
    f.dialogs().next_path(target);
    app.save_file_as();
    QCOMPARE(read_bytes(target), golden_session("escaped_names.ORV"));
}

void TestSave::save_writes_over_the_current_file_without_asking() {
    AppFixture f;
    const QString target = path("session.ORV");
    // The old text is not a session, and Save is expected to ask nothing before writing over such
    // a file; the "save, no session" row further down expects the same.
    write_bytes(target, "earlier contents that are longer than nothing");
    // Setting the current file directly takes the place of an earlier Save As, so the first Save
    // already has a path and needs no dialog.
    f.app().current_file = target;
    fill_session(f.app());
    f.app().save_file_quick();
    QCOMPARE(f.dialogs().calls.size(), 1);  // only the "Saved" box
    QCOMPARE(f.dialogs().calls[0].title, QString("Saved"));
    QCOMPARE(read_bytes(target), saved_text(f.app()));
}

void TestSave::failed_write_leaves_the_earlier_file() {
    AppFixture f;
    const QString target = path("session.ORV");
    const QByteArray earlier = "{\n  \"app_name\": \"an earlier session\"\n}";
    write_bytes(target, earlier);
    fill_session(f.app());
    f.dialogs().next_path(target);
    f.dialogs().next_choice("Yes");  // replace it
    {
        // The limit equals the 38 bytes of the earlier text, and the session is longer, so its
        // write fails part way. The limit ends with this block, which leaves room for the second
        // save below.
        FileSizeLimit limit(static_cast<rlim_t>(earlier.size()));
        QVERIFY(limit.ok());
        f.app().save_file_as();
    }
    // A save that truncated the file before writing would fail here, as the old text would be gone
    // or cut short.
    QCOMPARE(read_bytes(target), earlier);
    // A temporary file left visible in the folder after the failure would appear as a second name.
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"session.ORV"});
    // The chosen path becomes the current file even though the write failed. The plain Save at the
    // end relies on this to reach the same file without a dialog.
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 2);
    QCOMPARE(messages[0].text, QString("session.ORV already exists.\nDo you want to replace it?"));
    QCOMPARE(messages[1].kind, QString("error"));
    QCOMPARE(messages[1].title, QString("Error"));
    // The system's own words for the failure, not a stand-in.
    QCOMPARE(messages[1].text, QString("Could not save file:\nFile too large"));

    // With room again, the same Save writes the session over it.
    f.app().save_file_quick();
    QCOMPARE(read_bytes(target), saved_text(f.app()));
}

// A name of 255 bytes, the most a folder allows: the save's own temporary file
// must not need a longer one.
void TestSave::file_with_the_longest_name_is_saved_over() {
    AppFixture f;
    // 251 letters and the four characters of ".ORV" make 255, and each takes one byte in the file
    // name.
    const QString target = path(QString(251, 'k') + ".ORV");
    write_bytes(target, "{}");
    fill_session(f.app());
    f.app().current_file = target;
    f.app().save_file_quick();
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages()[0].title, QString("Saved"));
    QCOMPARE(read_bytes(target), saved_text(f.app()));
}

void TestSave::missing_folder_is_reported_and_tried_again() {
    AppFixture f;
    const QString target = path("no such folder/session.ORV");
    f.dialogs().next_path(target);
    f.app().save_file_as();
    // As after a failed write, the path is kept as the current file, so the next Save tries it
    // again.
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages()[0].title, QString("Error"));
    QCOMPARE(f.dialogs().messages()[0].text,
             QString("Could not save file:\nNo such file or directory"));

    f.app().save_file_quick();  // the same path again, without a dialog
    // The three calls are the file dialog, the error of the first attempt and the error of the
    // second. A dialog opened by the second Save would make it four.
    QCOMPARE(f.dialogs().calls.size(), 3);
    QCOMPARE(f.dialogs().calls[2].kind, QString("error"));
    QVERIFY(!QFile::exists(target));
}

void TestSave::results_page_buttons() {
    AppFixture f;
    f.select_tab(Tab::results);
    fill_session(f.app());
    const QString target = path("clicked.ORV");
    f.dialogs().next_path(target);
    QTest::mouseClick(f.find<QPushButton>("btn_save_as"), Qt::LeftButton);
    QCOMPARE(f.dialogs().calls[0].kind, QString("save_file"));
    QCOMPARE(read_bytes(target), saved_text(f.app()));

    // Changing the record between the two clicks makes the second write visible: without it the
    // file would read the same whether or not btn_save worked.
    f.app().var_clinician.set("Dr. Lind");
    f.dialogs().clear();
    QTest::mouseClick(f.find<QPushButton>("btn_save"), Qt::LeftButton);
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].title, QString("Saved"));
    QVERIFY(read_bytes(target).contains("\"clinician\": \"Dr. Lind\""));
}

void TestSave::the_record_follows_every_change_of_a_widget_data() {
    QTest::addColumn<QString>("widget");
    QTest::addColumn<QString>("way");
    QTest::addColumn<QString>("saved");
    // The column "saved" holds the complete value expected afterwards. For the insert row the text
    // put in is just " Maria", which joins the "Ana" already there.
    QTest::newRow("first name, accessible insert") << "first_name_entry"
                                                   << "accessible insert"
                                                   << "Ana Maria";
    QTest::newRow("last name, accessible replace") << "last_name_entry"
                                                   << "accessible replace"
                                                   << "Lind";
    // The date is expected back exactly as entered, without leading zeros.
    QTest::newRow("date of birth, accessible replace") << "dob_entry"
                                                       << "accessible replace"
                                                       << "3/4/1950";
    QTest::newRow("clinician, setText") << "clinician_entry"
                                        << "setText"
                                        << "Dr. Lind";
    // For the letter boxes the "way" column is a label: the test calls setCurrentIndex itself and
    // does not pass the row to write_into.
    QTest::newRow("unaided letter box, setCurrentIndex") << "unaided_letter_2"
                                                         << "setCurrentIndex"
                                                         << "E";
    QTest::newRow("aided letter box, setCurrentIndex") << "aided_letter_2"
                                                       << "setCurrentIndex"
                                                       << "E";
}

// Whatever changes a widget's value (an assistive tool through the accessibility
// interface, the program's own setText) changes the record: what is saved is what
// the screen shows. The holder is told once, with no echo back from the widget.
void TestSave::the_record_follows_every_change_of_a_widget() {
    QFETCH(QString, widget);
    QFETCH(QString, way);
    QFETCH(QString, saved);
    AppFixture f;
    OrvelApp& app = f.app();
    app.var_first_name.set("Ana");
    app.var_last_name.set("Moreau");
    app.var_dob.set("12/01/1960");
    // "both" gives the record an unaided and an aided answer array, which saved_member reads
    // without a test.
    f.choose("A", "all", "both");
    // The letter boxes are looked for on this page, and pending events are handled first so that
    // the page is ready when they are.
    f.select_tab(Tab::items);
    QApplication::processEvents();

    Bound<QString>* holder = nullptr;
    // The lookup by type decides the branch: a letter box is not a QLineEdit, so the result is
    // null and holder stays null for those rows.
    if (auto* entry = f.find<QLineEdit>(widget)) {
        holder = widget == "first_name_entry"  ? &app.var_first_name
                 : widget == "last_name_entry" ? &app.var_last_name
                 : widget == "dob_entry"       ? &app.var_dob
                                               : &app.var_clinician;
        // The follower is added after the starting values are set, so it counts the change under
        // test alone. If the holder wrote back to the entry and was told again, the count would be
        // 2 instead of 1.
        int told = 0;
        holder->follow(&f.root(), [&told](const QString&) { ++told; });
        // The insert is given just the part to add, while the other ways are given the whole new
        // value.
        write_into(entry, way, way == "accessible insert" ? " Maria" : saved);
        QCOMPARE(entry->text(), saved);
        QCOMPARE(told, 1);
    } else {
        auto* box = f.find<QComboBox>(widget);
        QVERIFY(box != nullptr);
        // Setting the index from code emits currentIndexChanged but not activated, which QComboBox
        // keeps for a choice made by the user. Index 4 is expected to be "E".
        box->setCurrentIndex(4);
        QCOMPARE(box->currentText(), saved);
    }
    if (holder != nullptr) QCOMPARE(holder->get(), saved);

    // Goes through a real file and reads it back, so the check covers what was written and not
    // merely what the holder contains.
    const SessionRead read = save_as_and_read(f, path("screen.ORV"));
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(saved_member(*read.record, widget), saved);
}

void TestSave::run_command(AppFixture& f, const QString& command, const QString& target) {
    if (command == "Save") {
        // Save takes its path from the current file and opens no file dialog, so no path is
        // queued; a queued one would stay unused.
        f.app().current_file = target;
        f.app().save_file_quick();
    } else {
        f.dialogs().next_path(target);
        if (command == "Save As") {
            // Whatever is neither "Save" nor "Save As" is treated as Save as PDF.
            f.app().save_file_as();
        } else {
            f.app().save_as_pdf();
        }
    }
}

// What must not be replaced is refused with the reason, by each command that
// writes a file; the target and its folder stay exactly as they were, and no
// "Saved" is shown.
void TestSave::refuses_what_it_must_not_replace_data() {
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("what");
    QTest::addColumn<QString>("reason");
    // Three commands and four kinds of target give twelve rows.
    for (const QString command : {"Save As", "Save", "Save as PDF"}) {
        // The reason is a fragment to be found in the message. "\nPermission denied" begins with a
        // line break so that it must follow directly on a line's end, as in "Could not save
        // file:\nPermission denied".
        const auto row = [&](const char* what, const QString& reason) {
            QTest::addRow("%s, %s", qPrintable(command), what) << command << what << reason;
        };
        // As root too: root may write anything, and a device was once replaced so.
        row("a link to a device", "which is a device, not an ordinary file");
        row("a named pipe", "This is a named pipe, not an ordinary file");
        row("a read-only file", "\nPermission denied");
        row("a folder that allows no new files", "allows no new files");
    }
}

void TestSave::refuses_what_it_must_not_replace() {
    QFETCH(QString, command);
    QFETCH(QString, what);
    QFETCH(QString, reason);
    if (command == "Save as PDF" && !pdf_writer_available()) QSKIP("built without libharu");
    const QByteArray earlier = "{\n  \"app_name\": \"an earlier session\"\n}";
    const std::string folder = QFile::encodeName(dir_->path()).toStdString();
    // Three paths are kept apart: target is what the command is given, node is what must stay
    // untouched, and watched_folder is where a leftover file would appear. They differ in the link
    // row, where node is the device behind the link, and in the locked folder row.
    QString target = path("s.ORV");
    QString node = target;
    QString watched_folder = dir_->path();
    if (what == "a link to a device") {
        node = path("zero");
        // The zero device's numbers, in the test's own folder: never the real /dev.
        if (mknod(QFile::encodeName(node).constData(), S_IFCHR | 0666, makedev(1, 5)) != 0) {
            QSKIP(qPrintable(QString("cannot make a device node: ") + strerror(errno)));
        }
        // The link stands at target and points to the device, so the command meets the device by
        // following it.
        QVERIFY(QFile::link(node, target));
    } else if (what == "a named pipe") {
        // Nobody reads from this pipe. A command that simply opened it for writing would wait for
        // a reader, and the test would hang instead of failing.
        QCOMPARE(mkfifo(QFile::encodeName(target).constData(), 0666), 0);
    } else if (what == "a read-only file") {
        write_bytes(target, earlier);
        // No one has write permission on the file, yet its folder stays open to new files, so the
        // refusal has to come from the file's own mode.
        QCOMPARE(chmod(QFile::encodeName(target).constData(), 0444), 0);
        QCOMPARE(chmod(folder.c_str(), 0777), 0);  // the rename alone would go through
    } else {
        QVERIFY(QDir(dir_->path()).mkdir("locked"));
        watched_folder = path("locked");
        target = node = path("locked/s.ORV");
        write_bytes(target, earlier);
        // The file itself is writable by anyone, which leaves the folder as the sole cause of the
        // refusal.
        QCOMPARE(chmod(QFile::encodeName(target).constData(), 0666), 0);
        // Without write permission on the folder no temporary file can be created beside the
        // target and no name in it can be replaced.
        QCOMPARE(chmod(QFile::encodeName(watched_folder).constData(), 0555), 0);
        // QTemporaryDir creates its folder for the owner alone. The ordinary user must be able to
        // pass through it, or the refusal would come from here and not from "locked".
        QCOMPARE(chmod(folder.c_str(), 0755), 0);
    }
    // Taken after the modes are set and before the app exists, so any later difference comes from
    // the command.
    const NodeState before = node_state(node);
    // Hidden and System are included so that a dot-file left behind is listed, and also pipes and
    // devices, which QDir would otherwise leave out.
    const QStringList entries_before =
        QDir(watched_folder)
            .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot);

    AppFixture f;
    fill_session(f.app());
    // An ordinary file is there: Save As and Save as PDF first ask whether to replace
    // it (the report in place of a session: "Replace session"), and only the write
    // then finds that it may not.
    const bool asks = command != "Save" && S_ISREG(before.info.st_mode);
    if (asks) f.dialogs().next_choice(command == "Save as PDF" ? "Replace" : "Yes");
    // These two must be refused whatever rights the tests run with, so the command keeps them.
    if (what.startsWith("a link") || what == "a named pipe") {
        run_command(f, command, target);
    } else {
        // The other two refusals rest on permissions, which root would override. The drop covers
        // just the command and ends with this block, so the chmod that follows runs with the
        // earlier rights.
        AsOrdinaryUser user;
        QVERIFY(user.ok());
        run_command(f, command, target);
    }
    (void)chmod(QFile::encodeName(watched_folder).constData(), 0755);

    auto messages = f.dialogs().messages();
    // An answer still in the queue would mean that the expected question was not asked.
    QVERIFY(f.dialogs().choices.empty());
    QCOMPARE(messages.size(), asks ? 2 : 1);
    // Taking the question off the front leaves the error at index 0 for the checks that follow,
    // whether or not there was a question.
    if (asks) QCOMPARE(messages.takeFirst().kind, QString("question"));
    QCOMPARE(messages[0].kind, QString("error"));
    QCOMPARE(messages[0].title, QString("Error"));
    const QString opening =
        command == "Save as PDF" ? "Could not save PDF:\n" : "Could not save file:\n";
    QVERIFY2(messages[0].text.startsWith(opening), qPrintable(messages[0].text));
    QVERIFY2(messages[0].text.contains(reason), qPrintable(messages[0].text));
    // When the folder is the obstacle, the message must also name Save As, the way to write
    // somewhere else.
    if (reason.contains("allows no new files")) {
        QVERIFY2(messages[0].text.contains("Save As"), qPrintable(messages[0].text));
    }

    const NodeState after = node_state(node);
    QVERIFY(after.exists);
    // A new file renamed over the old one would have another inode number, even with the same
    // content and mode.
    QCOMPARE(after.info.st_ino, before.info.st_ino);
    QCOMPARE(after.info.st_mode, before.info.st_mode);
    QCOMPARE(after.info.st_rdev, before.info.st_rdev);
    QCOMPARE(after.info.st_size, before.info.st_size);
    // Just an ordinary file is read back. Reading the pipe would wait for a writer, and the zero
    // device has no end.
    if (S_ISREG(after.info.st_mode)) QCOMPARE(read_bytes(node), earlier);
    QCOMPARE(QDir(watched_folder)
                 .entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
             entries_before);
}

// A link whose file does not exist yet gets the file where it points, and stays a
// link: Save As, Save and Save as PDF alike.
void TestSave::a_dangling_link_gets_its_file_data() {
    QTest::addColumn<QString>("command");
    for (const QString command : {"Save As", "Save", "Save as PDF"}) {
        QTest::newRow(qPrintable(command)) << command;
    }
}

void TestSave::a_dangling_link_gets_its_file() {
    QFETCH(QString, command);
    if (command == "Save as PDF" && !pdf_writer_available()) QSKIP("built without libharu");
    // The folder the link leads into exists and the file alone is missing, so the write can
    // succeed.
    QVERIFY(QDir(dir_->path()).mkdir("files"));
    const QString link = path("s.ORV");
    QVERIFY(QFile::link("files/real.ORV", link));  // relative to the link's folder
    AppFixture f;
    fill_session(f.app());
    run_command(f, command, link);
    const auto messages = f.dialogs().messages();
    // One box, and an information box: nothing is there to be replaced, so no question is
    // expected.
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, QString("info"));
    // Renaming a finished file onto the path given would have put an ordinary file in the link's
    // place and left files/real.ORV missing.
    QVERIFY(QFileInfo(link).isSymLink());
    const QByteArray written = read_bytes(path("files/real.ORV"));
    if (command == "Save as PDF") {
        QVERIFY(written.startsWith("%PDF-"));
    } else {
        QCOMPARE(written, saved_text(f.app()));
    }
    // Hidden files are listed too, so a temporary file left beside the real one would show.
    QCOMPARE(QDir(path("files")).entryList(QDir::Files | QDir::Hidden), QStringList{"real.ORV"});
}

void TestSave::commands_check_a_date_still_being_typed_data() {
    QTest::addColumn<QString>("command");  // "save", "first save", "save as", "close"
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");  // the message of "Invalid date", or none
    const QString form = "Please enter date of birth as MM/DD/YYYY.";
    const QString future = "Date of birth cannot be after today's date.";
    for (const char* command : {"save", "first save", "save as", "close"}) {
        const QByteArray c(command);
        // A date with the right shape but no such day gets the same message as a badly formed one;
        // the month 13 row expects it as well.
        QTest::newRow(c + ", February 30") << command << "02/30/1980" << form;
        QTest::newRow(c + ", month 13") << command << "13/45/1999" << form;
        // This refusal holds while the app's idea of today is earlier than 12/21/2026.
        QTest::newRow(c + ", tomorrow") << command << "12/21/2026" << future;
        // An empty refusal marks the rows in which the save goes through.
        QTest::newRow(c + ", a valid date") << command << "01/02/1990"
                                            << "";
    }
}

// With the focus still in the date-of-birth entry, a shortcut or the question
// before closing saves only a date that passed the check, with its age.
void TestSave::commands_check_a_date_still_being_typed() {
    QFETCH(QString, command);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    AppFixture f;
    OrvelApp& app = f.app();
    app.var_last_name.set("Moreau");
    app.var_dob.set("03/04/1950");
    app._on_dob_changed();
    const QString opened = path("Moreau.ORV");
    // Each command starts from this saved session, so there is a file whose bytes can be compared
    // after a refusal.
    QVERIFY(save_as_and_read(f, opened).record);
    // A new session has no current file, so Ctrl+S has to open the file dialog. The other commands
    // start with Moreau.ORV as the current file.
    if (command == "first save") {
        discarding_changes(f, [&] { app.new_session(); });
    } else {
        open_session(f, opened);  // its age is 76
    }
    const QByteArray before = read_bytes(opened);
    f.dialogs().clear();
    // "save" and "close" write to the open file, while "first save" and "save as" go to new.ORV
    // through the dialog.
    const QString target = command == "save" || command == "close" ? opened : path("new.ORV");

    // The window must be active, as a widget in an inactive window does not have the keyboard
    // focus.
    QVERIFY(f.activate());
    auto* entry = f.find<QLineEdit>("dob_entry");
    entry->setFocus();
    // Selecting the old date makes the first key replace it, so the entry ends up with the typed
    // date alone.
    entry->selectAll();
    QTest::keyClicks(entry, typed);
    // The focus has not left the entry, so nothing has checked the date yet and the command must
    // do it. The holder already has the unchecked text, as the next line shows.
    QVERIFY(entry->hasFocus());
    QCOMPARE(app.var_dob.get(), typed);
    const bool refused = !refusal.isEmpty();
    // A path is queued just for the rows that should reach a file dialog. A refused date has to
    // stop the command earlier, and a queued path would then be left over.
    if (!refused && target != opened) f.dialogs().next_path(target);
    if (command == "close") {
        f.dialogs().next_choice("Save");
        f.root().close();
    } else {
        const auto modifiers =
            command == "save as" ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier;
        QTest::keyClick(entry, Qt::Key_S, modifiers);
    }

    QVERIFY(f.dialogs().paths.empty());
    QList<DialogCall> boxes = f.dialogs().messages();
    // Closing first asks about the unsaved changes. That box is removed so that the rest can be
    // checked alike for all four commands.
    if (command == "close") QCOMPARE(boxes.takeFirst().title, QString("Unsaved changes"));
    QVERIFY(!boxes.isEmpty());
    if (refused) {
        QCOMPARE(boxes.size(), 1);
        QCOMPARE(boxes[0].title, QString("Invalid date"));
        QCOMPARE(boxes[0].text, refusal);
        // For "close" the two calls are the question about unsaved changes and the refusal; for
        // the others the refusal is the single call.
        QCOMPARE(f.dialogs().calls.size(), command == "close" ? 2 : 1);  // no file dialog
        QCOMPARE(read_bytes(opened), before);
        QVERIFY(!QFile::exists(path("new.ORV")));
        // The refused date is cleared along with the age, so neither the old age nor the bad date
        // stays in the record.
        QCOMPARE(app.var_dob.get(), QString());
        QCOMPARE(app.var_age.get(), QString());
        // For "close", the refusal must also keep the window open so that the date can be entered
        // again.
        QVERIFY(f.root().isVisible());
        return;
    }
    QCOMPARE(boxes.last().title, QString("Saved"));
    const SessionRead read = read_session(target);
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(QString::fromStdString(read.record->patient.dob), typed);
    // The birthday 01/02/1990 gives 36 where the earlier date gave 76, so the age was worked out
    // from the typed date before the file was written.
    QVERIFY(read_bytes(target).contains("\"age\": \"36\""));
}

void TestSave::one_question_before_a_file_is_replaced_data() {
    QTest::addColumn<QString>("command");   // "save", "save as", "pdf"
    QTest::addColumn<QString>("held");      // what the file holds
    QTest::addColumn<QString>("answer");    // RETURN, ESCAPE or a button's text
    QTest::addColumn<QString>("question");  // the title asked, or none
    QTest::addColumn<QStringList>("buttons");
    QTest::addColumn<QString>("default_button");
    QTest::addColumn<QString>("escape_button");
    QTest::addColumn<bool>("replaced");
    QTest::addColumn<bool>("asked_again");  // the file dialog opens again

    // Describes one question as it should appear. The two "again" flags say whether Return and
    // Escape lead back to the file dialog or end the command.
    struct Asked {
        QString title;
        QStringList buttons;
        QString default_button;
        QString escape_button;
        QString replace;     // the button that replaces the file
        bool again_default;  // the default button opens the file dialog again
        bool again_escape;
    };
    // Return presses "Save As..." and so opens the file dialog, while Escape presses "Cancel" and
    // ends the command.
    const Asked replace_session{"Replace session",
                                {"Replace", "Save As...", "Cancel"},
                                "Save As...",
                                "Cancel",
                                "Replace",
                                true,
                                false};
    // The buttons are the same, but here Return also means "Cancel", so neither key opens the file
    // dialog.
    const Asked unreadable{
        "Replace file", {"Replace", "Save As...", "Cancel"}, "Cancel", "Cancel", "Replace", false,
        false};
    // The plain question bears the title of the file dialog it follows. "No" is both the default
    // and the Escape button, and it goes back to that dialog.
    auto exists = [](const QString& dialog) {
        return Asked{dialog, {"Yes", "No"}, "No", "No", "Yes", true, true};
    };
    const Asked session_exists = exists("Save ORVEL session");
    const Asked report_exists = exists("Save ORVEL report as PDF");

    // A case without a question, std::nullopt, is one where the file is written straight away.
    QList<std::tuple<QString, QString, std::optional<Asked>>> cases = {
        {"save", "another patient", replace_session},
        {"save", "the same patient", std::nullopt},
        {"save", "no session", std::nullopt},
        {"save", "unreadable", unreadable},
        {"save", "own file, date of birth corrected", std::nullopt},
        {"save", "own file, changed elsewhere", replace_session},
        {"save as", "another patient", replace_session},
        {"save as", "the same patient", session_exists},
        {"save as", "own file, date of birth corrected", session_exists},
        {"save as", "no session", session_exists},
        {"save as", "unreadable", unreadable},
        {"save as", "nothing", std::nullopt},
    };
#ifdef ORVEL_WITH_PDF
    // A report asks "Replace session" even over the same patient's file, because it would take the
    // place of the session stored there.
    cases += {
        {"pdf", "another patient", replace_session},
        {"pdf", "the same patient", replace_session},
        {"pdf", "no session", report_exists},
        {"pdf", "unreadable", unreadable},
        {"pdf", "nothing", std::nullopt},
    };
#else
    (void)report_exists;
#endif
    for (const auto& [command, held, asked] : cases) {
        const QByteArray row = (command + ", " + held).toUtf8();
        // One row is enough without a question: no answer is queued, and the file is expected to
        // be replaced.
        if (!asked) {
            QTest::newRow(row) << command << held << ""
                               << "" << QStringList() << ""
                               << "" << true << false;
            continue;
        }
        // A case with a question gives three rows. The eight such cases of Save and Save As make
        // 24 rows and the four without a question make 4, so 28; the PDF cases add 13.
        for (const QString& answer : {FakeDialogs::RETURN, FakeDialogs::ESCAPE, asked->replace}) {
            // For "Replace session", Return gives true and Escape false; for the plain Yes/No
            // question both give true. The replacing button never leads back to the dialog.
            const bool again = answer == FakeDialogs::RETURN   ? asked->again_default
                               : answer == FakeDialogs::ESCAPE ? asked->again_escape
                                                               : false;
            QTest::newRow(row + ", " + answer.toUtf8())
                << command << held << answer << asked->title << asked->buttons
                << asked->default_button << asked->escape_button << (answer == asked->replace)
                << again;
        }
    }
}

// Save, Save As and Save as PDF each ask one question, or none, before a file is
// replaced, by what the file holds; Return and Escape replace nothing.
void TestSave::one_question_before_a_file_is_replaced() {
    QFETCH(QString, command);
    QFETCH(QString, held);
    QFETCH(QString, answer);
    QFETCH(QString, question);
    QFETCH(QStringList, buttons);
    QFETCH(QString, default_button);
    QFETCH(QString, escape_button);
    QFETCH(bool, replaced);
    QFETCH(bool, asked_again);
    AppFixture f;
    OrvelApp& app = f.app();
    const QString target = path("Moreau.ORV");
    const QByteArray moreau =
        R"({"patient": {"first_name": "Anna", "last_name": "Moreau", "dob": "03/04/1950"}})";
    if (held == "another patient" || held == "unreadable") {
        write_bytes(target, R"({"patient": {"first_name": "Li", "last_name": "Ng",
            "dob": "05/06/1970"}})");
    }
    if (held == "the same patient" || held.startsWith("own file")) write_bytes(target, moreau);
    if (held == "no session") write_bytes(target, "first_name=Anna\n");
    // These rows open the file instead of filling in the fields, so the app knows what the file
    // held when it was read.
    if (held.startsWith("own file")) {
        open_session(f, target);
        // Adds a clinician to the file after it was opened. Names and date of birth stay the same,
        // so the question has to come from the content being no longer what the app read.
        if (held.endsWith("elsewhere"))
            write_bytes(target, QByteArray(moreau).replace("}}", ", \"clinician\": \"Dr. Ng\"}}"));
        // The file still says 03/04/1950. Comparing patients by date alone would see someone else
        // here, which the corrected-date rows must not do.
        app.var_dob.set("03/05/1950");
    } else {
        app.var_first_name.set("Anna");
        app.var_last_name.set("Moreau");
        app.var_dob.set("03/04/1950");
        // The path is set without opening the file, so the command has to judge it by what it
        // finds there.
        if (command == "save") app.current_file = target;
    }
    app._on_dob_changed();
    // This name is in none of the prepared files, so finding it afterwards proves that the session
    // was really written.
    app.var_clinician.set("Dr. Lind");
    // Leaves the owner write permission without read permission. It is done after the file has
    // been written and before the command runs.
    if (held == "unreadable") QVERIFY(QFile::setPermissions(target, QFile::WriteOwner));
    const QByteArray before = read_bytes(target);
    f.dialogs().clear();

    if (command != "save") f.dialogs().next_path(target);
    if (!answer.isEmpty()) f.dialogs().next_choice(answer);
    // Where the answer leads back to the file dialog, this cancel ends the second round; without
    // it the command would have no answer to go on.
    if (asked_again) f.dialogs().next_cancel();
    {
        // The optional gives up the override for the "unreadable" rows alone, and the block
        // restores it before the file is read back.
        std::optional<WithoutReadOverride> unprivileged;
        if (held == "unreadable") unprivileged.emplace();
        if (command == "save") app.save_file_quick();
        if (command == "save as") app.save_file_as();
        if (command == "pdf") app.save_as_pdf();
    }
    // Empty queues show that each prepared answer was used, so no expected dialog or question was
    // skipped.
    QVERIFY(f.dialogs().paths.empty());
    QVERIFY(f.dialogs().choices.empty());

    QStringList titles;
    for (const DialogCall& call : f.dialogs().messages()) titles << call.title;
    QList<DialogCall> asked;
    for (const DialogCall& call : f.dialogs().calls) {
        if (call.kind == "question") asked << call;
    }
    QCOMPARE(asked.size(), question.isEmpty() ? 0 : 1);
    if (!question.isEmpty()) {
        const DialogCall& call = asked.front();
        QCOMPARE(call.title, question);
        QVERIFY2(call.text.startsWith(question == "Replace file" ? "The content of Moreau.ORV"
                                                                 : "Moreau.ORV"),
                 qPrintable(call.text));
        if (question == "Replace file") QVERIFY(call.text.contains("could not be checked"));
        QCOMPARE(call.buttons, buttons);
        // The default and Escape buttons are recorded as positions in the button list. value()
        // gives an empty string for a position outside it, so a missing button fails the
        // comparison.
        QCOMPARE(call.buttons.value(call.default_button), default_button);
        QCOMPARE(call.buttons.value(call.escape_button), escape_button);
    }
    const auto dialogs = std::count_if(f.dialogs().calls.begin(), f.dialogs().calls.end(),
                                       [](const DialogCall& c) { return c.kind == "save_file"; });
    // Save As over another patient, answered with Return, expects 1 + 1 = 2 file dialogs; Save
    // with the same answer expects 0 + 1 = 1.
    QCOMPARE(dialogs, (command == "save" ? 0 : 1) + (asked_again ? 1 : 0));

    // Read permission has to be back before the bytes are compared. The call fails for a file that
    // does not exist, which is accepted.
    QVERIFY(QFile::setPermissions(target, QFile::ReadOwner | QFile::WriteOwner) ||
            !QFile::exists(target));
    const QByteArray after = read_bytes(target);
    QCOMPARE(titles.contains("Saved"), replaced);
    if (!replaced) {
        QCOMPARE(after, before);
        return;
    }
    if (command == "pdf") {
        QVERIFY(after.startsWith("%PDF-"));
    } else {
        const SessionRead read = read_session(target);
        QVERIFY2(read.record, read.reason.c_str());
        QCOMPARE(read.record->patient.clinician, std::string("Dr. Lind"));
    }
}

// A session opened and saved again after its date of birth was corrected is the
// same patient's, however often it is saved; a file changed by someone else since
// is asked about.
void TestSave::a_corrected_date_of_birth_is_no_other_patient() {
    AppFixture f;
    OrvelApp& app = f.app();
    const QString file = path("Moreau.ORV");
    write_bytes(file, R"({"patient": {"first_name": "Ana", "last_name": "Moreau",
        "dob": "03/04/1950"}})");
    open_session(f, file);
    QVERIFY(f.activate());
    // Two rounds, because the second save meets the file written by the first: it must be compared
    // with what was last written and not with what was opened.
    for (const char* corrected : {"03/05/1950", "03/06/1950"}) {
        f.dialogs().clear();
        auto* entry = f.find<QLineEdit>("dob_entry");
        entry->setFocus();
        entry->selectAll();
        QTest::keyClicks(entry, corrected);
        // The shortcut is pressed with the focus still in the entry, so the correction is checked
        // and saved in one step.
        QTest::keyClick(entry, Qt::Key_S, Qt::ControlModifier);
        // The single call is the "Saved" box, so no replace question came before it.
        QCOMPARE(f.dialogs().calls.size(), 1);
        QCOMPARE(f.dialogs().calls[0].title, QString("Saved"));
        QCOMPARE(read_session(file).record->patient.dob, std::string(corrected));
    }

    // Someone else's change since: the file no longer holds what this session wrote.
    QByteArray elsewhere = read_bytes(file);
    // Changes just the date, as an edit made outside the app would, while the session still holds
    // 03/06/1950.
    elsewhere.replace("03/06/1950", "03/07/1950");
    write_bytes(file, elsewhere);
    f.dialogs().clear();
    f.dialogs().next_choice("Cancel");
    app.var_clinician.set("Dr. Lind");
    app.save_file_quick();
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].title, QString("Replace session"));
    QCOMPARE(read_bytes(file), elsewhere);

    // Other names typed over the session are another patient, even in its own file.
    write_bytes(file, read_bytes(file));
    // Opening the file again brings session and file back into agreement, so the question below is
    // due to the new names alone.
    open_session(f, file);
    app.var_first_name.set("Jan");
    app.var_last_name.set("van Dijk");
    f.dialogs().clear();
    f.dialogs().next_choice("Cancel");
    app.save_file_quick();
    QCOMPARE(f.dialogs().calls.size(), 1);
    QCOMPARE(f.dialogs().calls[0].title, QString("Replace session"));
}

void TestSave::status_after_a_failed_or_cancelled_save_data() {
    QTest::addColumn<QString>("change");  // made before the save, or none
    QTest::addColumn<QString>("save");
    QTest::addColumn<QString>("status");
    // After a failed Save As the current file is the new path, which does not hold the session. It
    // counts as unsaved even when nothing was changed.
    const QString behind = "File: Chen 2.ORV (unsaved changes)";
    QTest::newRow("Save As fails, no changes") << ""
                                               << "save as, fails" << behind;
    QTest::newRow("Save As fails, changes") << "clinician"
                                            << "save as, fails" << behind;
    // The failed write left Chen.ORV as it was and the session still matches it, so there is
    // nothing unsaved.
    QTest::newRow("Save As onto its own file fails") << ""
                                                     << "save as itself, fails"
                                                     << "File: Chen.ORV";
    // The first step moves the current file to Chen 2.ORV and the second moves it back, and with
    // it goes the unsaved mark.
    QTest::newRow("Save As fails elsewhere, then onto its own file")
        << ""
        << "save as, fails, then itself, fails"
        << "File: Chen.ORV";
    QTest::newRow("Save fails, no changes") << ""
                                            << "save, fails"
                                            << "File: Chen.ORV";
    QTest::newRow("Save fails, changes") << "clinician"
                                         << "save, fails"
                                         << "File: Chen.ORV (unsaved changes)";
    // Cancelling at the question must leave the current file where it was, unlike a write that was
    // tried and failed.
    QTest::newRow("Save As cancelled at the question") << ""
                                                       << "save as onto another, cancelled"
                                                       << "File: Chen.ORV";
    QTest::newRow("Save As cancelled at the question, changes")
        << "clinician"
        << "save as onto another, cancelled"
        << "File: Chen.ORV (unsaved changes)";
    QTest::newRow("Save refused for its date of birth") << "bad date"
                                                        << "save"
                                                        << "File: Chen.ORV (unsaved changes)";
}

// After a save that did not write, the status bar names the file Save writes and
// says whether the session differs from it; the close question agrees.
void TestSave::status_after_a_failed_or_cancelled_save() {
    QFETCH(QString, change);
    QFETCH(QString, save);
    QFETCH(QString, status);
    AppFixture f;
    OrvelApp& app = f.app();
    const QString file = path("Chen.ORV");
    // Works on a copy in the test's folder, so the fixture itself is not written to.
    write_bytes(file, read_bytes(session_fixture("integer_scores.ORV")));
    open_session(f, file);
    const QByteArray opened = read_bytes(file);
    if (change == "clinician") app.var_clinician.set("Dr. Lind");
    if (change == "bad date") app.var_dob.set("02/30/1980");
    f.dialogs().clear();

    const QString other = path("Chen 2.ORV");
    if (save.contains("another")) write_bytes(other, R"({"patient": {"last_name": "Ng"}})");
    const QByteArray others = read_bytes(other);
    // "save as, fails, then itself, fails" splits into "save as, fails" and "itself, fails".
    // "save, fails" has no ", then " in it and stays one step.
    for (const QString& step : save.split(", then ")) {
        const bool save_as = step.startsWith("save as") || step.startsWith("itself");
        if (save_as) f.dialogs().next_path(step.contains("itself") ? file : other);
        // Saving onto the file already there asks first. The answer is "Yes", so the write is
        // really tried and meets the limit.
        if (step.contains("itself")) f.dialogs().next_choice("Yes");
        if (step.contains("cancelled")) f.dialogs().next_choice("Cancel");
        // Ten bytes are too few for a session, so the write fails. The limit belongs to one step
        // and is lifted at the end of the loop body; steps that do not end in "fails" run without
        // one.
        FileSizeLimit limit(step.endsWith("fails") ? 10 : RLIM_INFINITY);
        QVERIFY(limit.ok());
        if (save_as) {
            app.save_file_as();
        } else {
            app.save_file_quick();
        }
    }
    QVERIFY(f.dialogs().paths.empty() && f.dialogs().choices.empty());
    QVERIFY(f.dialogs().messages().last().title != "Saved");
    QCOMPARE(read_bytes(file), opened);
    QCOMPARE(read_bytes(other), others);
    QCOMPARE(app.lbl_status_file->text(), status);
    // The flag behind the close question has to agree with the text of the status bar, so it is
    // derived from the same expected string.
    QCOMPARE(app.unsaved_changes, status.endsWith("(unsaved changes)"));
}

// QTEST_MAIN supplies main and the QApplication. The moc output is included below because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestSave)
#include "test_save.moc"
