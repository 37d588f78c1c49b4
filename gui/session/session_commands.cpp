// The session record of the running program, and the Save and Save As commands.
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
    const QString failure = write_atomically(path, session_text(_collect_state()));
    if (!failure.isEmpty()) {
        dialogs().error("Error", "Could not save file:\n" + failure);
        return false;
    }
    _mark_in_step_with_file();
    dialogs().info("Saved", "File saved:\n" + path);
    return true;
}

void OrvelApp::save_file_as() { _save_as(); }

void OrvelApp::save_file_quick() { _save(); }

bool OrvelApp::_save_as() {
    const QString ext = qtext(FILE_EXT);
    const QString path = _ask_save_path(
        "Save ORVEL session", proposed_file_name(var_last_name.get(), "orvel_session"), ext.mid(1),
        {{"ORVEL files", "*" + ext}, {"JSON files", "*.json"}, {"All files", "*.*"}});
    if (path.isEmpty()) return false;
    current_file = path;  // set first: after a failed write, Save tries this path again
    _show_file_status();
    if (!_write_state_to_path(path)) return false;
    lbl_loaded_info->setText("Saved as:\n" + path);
    return true;
}

bool OrvelApp::_save() {
    if (!current_file || current_file->isEmpty()) return _save_as();
    switch (_before_writing_over(*current_file)) {
        case Overwrite::write:
            return _write_state_to_path(*current_file);
        case Overwrite::save_as:
            return _save_as();
        case Overwrite::cancel:
            break;
    }
    return false;
}

OrvelApp::Overwrite OrvelApp::_before_writing_over(const QString& path) {
    // A file that cannot be read, or holds no session, is written over as it is.
    const SessionRead held = read_session_at(path);
    if (!held.record) return Overwrite::write;
    const SessionRecord ours = _collect_state();
    if (!names_another_patient(held.record->patient, ours.patient)) return Overwrite::write;

    constexpr int REPLACE = 0;
    constexpr int SAVE_AS = 1;
    constexpr int CANCEL = 2;
    const std::string text =
        replace_question_text(utf8(QFileInfo(path).fileName()), held.record->patient, ours.patient);
    const int choice = dialogs().question({.title = "Replace session",
                                           .text = qtext(text),
                                           .buttons = {"Replace", "Save As...", "Cancel"},
                                           .default_button = SAVE_AS,
                                           .escape_button = CANCEL});
    switch (choice) {
        case REPLACE:
            return Overwrite::write;
        case SAVE_AS:
            return Overwrite::save_as;
        default:
            return Overwrite::cancel;
    }
}

}  // namespace orvel
