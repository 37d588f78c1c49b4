// The session record of the running program, the Save and Save As commands, and
// the questions asked before a file is replaced.
#include <QFileInfo>
#include <QLabel>

#include <string>

#include "core/questionnaire/constants.h"
#include "core/session/patient_identity.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "gui/app/orvel_app.h"
#include "gui/app/qt_text.h"
#include "gui/session/file_output.h"

namespace orvel {
namespace {

// The canonical path of an existing file: the key of what a session knows of it.
QString file_key(const QString& path) { return QFileInfo(path).canonicalFilePath(); }

// The patient of the session a file holds, as the session in progress is compared
// with it. A file as this session last read or wrote it is this session's own: a
// corrected date of birth is the same patient, while other names are another
// patient's, typed over the last one's session.
SessionRecord::Patient compared_patient(const SessionRecord::Patient& held, bool own_file) {
    SessionRecord::Patient patient = held;
    if (own_file) patient.dob.clear();
    return patient;
}

constexpr int REPLACE = 0;
constexpr int SAVE_AS = 1;
constexpr int CANCEL = 2;

}  // namespace

SessionRecord OrvelApp::_collect_state() const {
    SessionRecord record;
    record.app_name = std::string(APP_NAME);
    record.publisher = std::string(APP_PUBLISHER);
    record.patient.first_name = utf8(var_first_name.get());
    record.patient.last_name = utf8(var_last_name.get());
    record.patient.test_date = utf8(var_date_today.get());
    record.patient.dob = utf8(var_dob.get());
    record.patient.age = utf8(var_age.get());
    record.patient.gender = utf8(var_gender.get());
    record.patient.clinician = utf8(var_clinician.get());
    record.config.form = utf8(var_form.get());
    record.config.layout = utf8(var_layout.get());
    record.config.test_type = utf8(var_test_type.get());
    record.responses_unaided = responses_unaided;
    record.responses_aided = responses_aided;
    record.scores = {global_unaided, global_aided, global_benefit};
    return record;
}

bool OrvelApp::_write_state_to_path(const QString& path) {
    // A save can start away from the Results page (a shortcut, the question before
    // leaving a session): the scores written always match the answers written.
    _bring_scores_up_to_date();
    const std::string text = session_text(_collect_state());
    const WriteResult written = write_atomically(path, text);
    if (written.failed()) {
        // Nothing was written: the file the session is in step with stays as it
        // was, and any other file Save would now write is behind the session.
        _update_unsaved_changes();
        dialogs().error("Error", "Could not save file:\n" + qtext(written.reason()));
        return false;
    }
    _remember_content(path, text);
    _mark_in_step_with_file();
    dialogs().info("Saved", "File saved:\n" + path);
    return true;
}

void OrvelApp::_remember_content(const QString& path, std::string_view bytes) {
    const QString key = file_key(path);
    if (!key.isEmpty()) known_contents_.insert(key, content_digest(bytes));
}

void OrvelApp::save_file_as() { _save_as(); }

void OrvelApp::save_file_quick() { _save(); }

bool OrvelApp::_save_as() {
    if (!_dob_checked_before_writing()) return false;
    return _save_as_checked();
}

bool OrvelApp::_save_as_checked() {
    const QString ext = qtext(FILE_EXT);
    const QString path = _choose_save_path(
        {"Save ORVEL session",
         proposed_file_name(var_last_name.get(), "orvel_session"),
         ext.mid(1),
         {{"ORVEL files", "*" + ext}, {"JSON files", "*.json"}, {"All files", "*.*"}}},
        Replacing::session_by_save_as);
    if (path.isEmpty()) return false;
    return _write_new_current_file(path);
}

bool OrvelApp::_write_new_current_file(const QString& path) {
    current_file = path;  // set first: after a failed write, Save tries this path again
    _update_unsaved_changes();
    if (!_write_state_to_path(path)) return false;
    lbl_loaded_info->setText("Saved as:\n" + path);
    return true;
}

bool OrvelApp::_save() {
    if (!_dob_checked_before_writing()) return false;
    if (!current_file || current_file->isEmpty()) return _save_as_checked();
    switch (_before_replacing(*current_file, Replacing::session_by_save)) {
        case Overwrite::write:
            return _write_state_to_path(*current_file);
        case Overwrite::choose_again:
            return _save_as_checked();
        case Overwrite::cancel:
            break;
    }
    return false;
}

QString OrvelApp::_choose_save_path(SaveDialog dialog, Replacing what) {
    QString folder;
    for (;;) {
        const QString path = _ask_save_path(dialog.title, dialog.initial_name,
                                            dialog.default_suffix, dialog.types, folder);
        if (path.isEmpty()) return {};
        switch (_before_replacing(path, what, dialog.title)) {
            case Overwrite::write:
                return path;
            case Overwrite::choose_again:
                // The dialog opens again where the user was, with the name chosen.
                dialog.initial_name = QFileInfo(path).fileName();
                folder = QFileInfo(path).absolutePath();
                break;
            case Overwrite::cancel:
                return {};
        }
    }
}

OrvelApp::Overwrite OrvelApp::_before_replacing(const QString& path, Replacing what,
                                                const QString& dialog_title) {
    const QFileInfo target(path);
    // Nothing is replaced; or what is there is no ordinary file, which the write
    // itself refuses with its reason.
    if (!target.exists() || !target.isFile()) return Overwrite::write;

    // A question with the buttons Replace, Save As... (another file) and Cancel.
    auto replace_or_not = [this](const QString& title, const QString& text, int default_button) {
        const int choice = dialogs().question({.title = title,
                                               .text = text,
                                               .buttons = {"Replace", "Save As...", "Cancel"},
                                               .default_button = default_button,
                                               .escape_button = CANCEL});
        return choice == REPLACE   ? Overwrite::write
               : choice == SAVE_AS ? Overwrite::choose_again
                                   : Overwrite::cancel;
    };
    const QString name = target.fileName();
    const FileContent held = read_file_content(path);
    if (held.kind == FileContent::Kind::unreadable) {
        return replace_or_not("Replace file",
                              "The content of " + name + " could not be checked: " + held.reason +
                                  ".\nIt may hold another patient's session. Replace it?",
                              CANCEL);
    }
    if (held.kind == FileContent::Kind::session) {
        const SessionRecord::Patient& theirs = held.record->patient;
        const SessionRecord::Patient ours = _collect_state().patient;
        const bool own = known_contents_.value(file_key(path)) == held.digest;
        if (what == Replacing::report) {
            // A report in place of a session would lose the session, whoever's it is.
            return replace_or_not("Replace session",
                                  name + " holds the session of " +
                                      qtext(patient_description(theirs)) +
                                      ". Replace it with the PDF report?",
                                  SAVE_AS);
        }
        if (names_another_patient(compared_patient(theirs, own), ours)) {
            return replace_or_not("Replace session",
                                  qtext(replace_question_text(utf8(name), theirs, ours)), SAVE_AS);
        }
    }

    if (what == Replacing::session_by_save) return Overwrite::write;
    // The file dialogs leave this question to us, so that only one is asked.
    const StandardButton choice = dialogs().question(
        StandardQuestion{.title = dialog_title,
                         .text = name + " already exists.\nDo you want to replace it?",
                         .buttons = {StandardButton::yes, StandardButton::no},
                         .default_button = StandardButton::no,
                         .escape_button = StandardButton::no});
    return choice == StandardButton::yes ? Overwrite::write : Overwrite::choose_again;
}

}  // namespace orvel
