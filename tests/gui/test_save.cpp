// Save As and Save: the dialog, the proposed name, the text written, the current
// file, and a failed write that leaves the earlier file as it was.
#include <QAccessible>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

#include "core/session/session_file.h"
#include "support/app_fixture.h"
#include "support/file_size_limit.h"
#include "support/session_helpers.h"

using namespace orvel;
using namespace orvel::testing;

namespace {

Answers letters(const char* text) {
    Answers out;
    for (const char* c = text; *c != '\0'; ++c) out.emplace_back(1, *c);
    return out;
}

QByteArray saved_text(OrvelApp& app) {
    return QByteArray::fromStdString(session_text(app._collect_state()));
}

// Writes `text` into the entry the way `way` says, with no keystroke.
void write_into(QLineEdit* entry, const QString& way, const QString& text) {
    if (way == "setText") {
        entry->setText(text);
        return;
    }
    // What an on-screen keyboard or dictation does.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(entry);
    QVERIFY(accessible != nullptr);
    QAccessibleEditableTextInterface* editable = accessible->editableTextInterface();
    QVERIFY(editable != nullptr);
    if (way == "accessible insert") {
        editable->insertText(static_cast<int>(entry->text().size()), text);
    } else {
        editable->replaceText(0, static_cast<int>(entry->text().size()), text);
    }
}

// The saved member of `name`: a patient value, or entry 2 of an answer array.
QString saved_member(const SessionRecord& record, const QString& name) {
    if (name == "first_name_entry") return QString::fromStdString(record.patient.first_name);
    if (name == "last_name_entry") return QString::fromStdString(record.patient.last_name);
    if (name == "dob_entry") return QString::fromStdString(record.patient.dob);
    if (name == "clinician_entry") return QString::fromStdString(record.patient.clinician);
    if (name == "unaided_letter_2") return QString::fromStdString(record.responses_unaided->at(2));
    return QString::fromStdString(record.responses_aided->at(2));
}

}  // namespace

class TestSave : public QObject {
    Q_OBJECT

private slots:
    void init() { dir_ = std::make_unique<QTemporaryDir>(); }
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

private:
    QString path(const QString& name) const { return dir_->filePath(name); }
    std::unique_ptr<QTemporaryDir> dir_;
};

void TestSave::dialog_options() {
    AppFixture f;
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
    QTest::newRow("each blank becomes one _") << "van  der Berg"
                                              << "van__der_Berg";
    QTest::newRow("tab inside kept, tabs at the ends trimmed") << "\tvan\tDijk\t"
                                                               << "van\tDijk";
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
    QCOMPARE(f.dialogs().calls.front().text, proposed);
}

void TestSave::cancelled_dialog_changes_nothing() {
    AppFixture f;
    f.dialogs().next_cancel();
    f.app().save_file_quick();  // no current file yet: asks
    QVERIFY(!f.app().current_file);
    QVERIFY(f.dialogs().messages().isEmpty());
    QVERIFY(QDir(dir_->path()).isEmpty());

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
    QCOMPARE(read_bytes(target), golden_session("fresh.ORV"));
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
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
    app._on_dob_changed();
    app.var_gender.set("female");
    app.var_clinician.set("Dr. Osei");
    f.choose("A", "paged", "both");
    app.responses_unaided = letters("BCABDCFBGACBEDFGAC");
    app.responses_aided = letters("DEEFDGEFCDEFBEFCDE");
    f.select_tab(2);  // scores the answers

    const QString target = path("Moreau.ORV");
    f.dialogs().next_path(target);
    app.save_file_as();
    QCOMPARE(read_bytes(target), golden_session("full_both.ORV"));
}

void TestSave::names_with_escapes() {
    AppFixture f;
    OrvelApp& app = f.app();
    app.var_first_name.set(QString::fromUtf8("Ren\u00e9e\t\"Jo\""));
    app.var_last_name.set(QString::fromUtf8("O\\Brien/Sm\u00e9th \U0001F600"));
    app.var_dob.set("1/2/1950");
    app.var_age.set("76");
    app.var_gender.set("other");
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
    write_bytes(target, "earlier contents that are longer than nothing");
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
    {
        FileSizeLimit limit(static_cast<rlim_t>(earlier.size()));
        QVERIFY(limit.ok());
        f.app().save_file_as();
    }
    QCOMPARE(read_bytes(target), earlier);
    QCOMPARE(QDir(dir_->path()).entryList(QDir::Files), QStringList{"session.ORV"});
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
    const auto messages = f.dialogs().messages();
    QCOMPARE(messages.size(), 1);
    QCOMPARE(messages[0].kind, QString("error"));
    QCOMPARE(messages[0].title, QString("Error"));
    // The system's own words for the failure, not a stand-in.
    QCOMPARE(messages[0].text, QString("Could not save file:\nFile too large"));

    // With room again, the same Save writes the session over it.
    f.app().save_file_quick();
    QCOMPARE(read_bytes(target), saved_text(f.app()));
}

// A name of 255 bytes, the most a folder allows: the save's own temporary file
// must not need a longer one.
void TestSave::file_with_the_longest_name_is_saved_over() {
    AppFixture f;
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
    QCOMPARE(f.app().current_file, std::optional<QString>(target));
    QCOMPARE(f.dialogs().messages().size(), 1);
    QCOMPARE(f.dialogs().messages()[0].title, QString("Error"));
    QCOMPARE(f.dialogs().messages()[0].text,
             QString("Could not save file:\nNo such file or directory"));

    f.app().save_file_quick();  // the same path again, without a dialog
    QCOMPARE(f.dialogs().calls.size(), 3);
    QCOMPARE(f.dialogs().calls[2].kind, QString("error"));
    QVERIFY(!QFile::exists(target));
}

void TestSave::results_page_buttons() {
    AppFixture f;
    f.select_tab(2);
    fill_session(f.app());
    const QString target = path("clicked.ORV");
    f.dialogs().next_path(target);
    QTest::mouseClick(f.find<QPushButton>("btn_save_as"), Qt::LeftButton);
    QCOMPARE(f.dialogs().calls[0].kind, QString("save_file"));
    QCOMPARE(read_bytes(target), saved_text(f.app()));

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
    QTest::newRow("first name, accessible insert") << "first_name_entry"
                                                   << "accessible insert"
                                                   << "Ana Maria";
    QTest::newRow("last name, accessible replace") << "last_name_entry"
                                                   << "accessible replace"
                                                   << "Lind";
    QTest::newRow("date of birth, accessible replace") << "dob_entry"
                                                       << "accessible replace"
                                                       << "3/4/1950";
    QTest::newRow("clinician, setText") << "clinician_entry"
                                        << "setText"
                                        << "Dr. Lind";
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
    app.var_dob.set("12/");
    f.choose("A", "all", "both");
    f.select_tab(1);
    QApplication::processEvents();

    Bound<QString>* holder = nullptr;
    if (auto* entry = f.find<QLineEdit>(widget)) {
        holder = widget == "first_name_entry"  ? &app.var_first_name
                 : widget == "last_name_entry" ? &app.var_last_name
                 : widget == "dob_entry"       ? &app.var_dob
                                               : &app.var_clinician;
        int told = 0;
        holder->follow(&f.root(), [&told](const QString&) { ++told; });
        write_into(entry, way, way == "accessible insert" ? " Maria" : saved);
        QCOMPARE(entry->text(), saved);
        QCOMPARE(told, 1);
    } else {
        auto* box = f.find<QComboBox>(widget);
        QVERIFY(box != nullptr);
        box->setCurrentIndex(4);
        QCOMPARE(box->currentText(), saved);
    }
    if (holder != nullptr) QCOMPARE(holder->get(), saved);

    const SessionRead read = save_as_and_read(f, path("screen.ORV"));
    QVERIFY2(read.record, read.reason.c_str());
    QCOMPARE(saved_member(*read.record, widget), saved);
}

QTEST_MAIN(TestSave)
#include "test_save.moc"
