/*
 * Gives session tests their file access, scripted dialog answers and a comparable copy of the
 * app's state. Helpers that drive the app hand the fake dialogs an answer first and run the
 * command after, because the command asks while it runs. A missing fixture, a failed write or an
 * unasked question ends the program through qFatal.
 */
#include "support/session_helpers.h"

#include <QFile>
#include <QLabel>
#include <QTabWidget>
#include <QtTest>

#include "core/session/session_file.h"

namespace orvel::testing {

QString session_fixture(const QString& name) {
    const QString path = QFINDTESTDATA("../data/sessions/" + name);
    if (path.isEmpty()) qFatal("session fixture %s is missing", qPrintable(name));
    return path;
}

QByteArray golden_session(const QString& name) {
    QByteArray text = read_bytes(session_fixture(name));
    // The fixture must hold bare line feeds: were SESSION_LINE_END "\r\n", a stored "\r\n" would
    // become "\r\r\n".
    text.replace(
        "\n", QByteArray(SESSION_LINE_END.data(), static_cast<qsizetype>(SESSION_LINE_END.size())));
    return text;
}

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    // A file that cannot be opened gives the same empty bytes as an empty file.
    if (!file.open(QIODevice::ReadOnly)) return {};
    return file.readAll();
}

SessionRead read_session(const QString& path) {
    return read_session_file(QFile::encodeName(path).toStdString());
}

SessionRead save_as_and_read(AppFixture& f, const QString& path) {
    f.dialogs().next_path(path);
    f.app().save_file_as();
    return read_session(path);
}

void write_bytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        qFatal("cannot write %s", qPrintable(path));
    }
}

void discarding_changes(AppFixture& f, const std::function<void()>& command) {
    // Read before the command runs, since the command may change the flag.
    const bool asks = f.app().unsaved_changes;
    if (asks) f.dialogs().next_choice("Discard");
    // The count so far is the index of the command's first dialog: after two recorded calls, the
    // question must be at index 2.
    const qsizetype question = f.dialogs().calls.size();
    command();
    if (!asks) return;
    // The size is tested first because at() needs an index within the list.
    if (question >= f.dialogs().calls.size() ||
        f.dialogs().calls.at(question).title != "Unsaved changes") {
        qFatal("the unsaved changes were not asked about");
    }
    f.dialogs().calls.removeAt(question);
}

void open_session(AppFixture& f, const QString& path) {
    discarding_changes(f, [&] {
        f.dialogs().next_path(path);
        f.app().load_file_from_dialog();
    });
}

SessionSnapshot snapshot(const OrvelApp& app) {
    SessionSnapshot s;
    for (const Bound<QString>* holder :
         {&app.var_first_name, &app.var_last_name, &app.var_date_today, &app.var_dob, &app.var_age,
          &app.var_gender, &app.var_clinician, &app.var_form, &app.var_layout,
          &app.var_test_type}) {
        s.holders << holder->get();
    }
    s.responses_unaided = app.responses_unaided;
    s.responses_aided = app.responses_aided;
    s.global_unaided = app.global_unaided;
    s.global_aided = app.global_aided;
    s.global_benefit = app.global_benefit;
    s.question_count = app.current_questions.size();
    s.current_file = app.current_file;
    // Without a label the text counts as empty.
    s.loaded_info = app.lbl_loaded_info != nullptr ? app.lbl_loaded_info->text() : QString();
    s.current_tab = static_cast<Tab>(app.notebook->currentIndex());
    return s;
}

}  // namespace orvel::testing
