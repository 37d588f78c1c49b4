// The session record of the running program, and the Save and Save As commands.
#include <string>

#include "core/questionnaire/constants.h"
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
    record.patient.first_name = var_first_name.get().toStdString();
    record.patient.last_name = var_last_name.get().toStdString();
    record.patient.test_date = var_date_today.get().toStdString();
    record.patient.dob = var_dob.get().toStdString();
    record.patient.age = var_age.get().toStdString();
    record.patient.gender = var_gender.get().toStdString();
    record.patient.clinician = var_clinician.get().toStdString();
    record.config.form = var_form.get().toStdString();
    record.config.layout = var_layout.get().toStdString();
    record.config.test_type = var_test_type.get().toStdString();
    record.responses_unaided = responses_unaided;
    record.responses_aided = responses_aided;
    record.scores = {global_unaided, global_aided, global_benefit};
    return record;
}

void OrvelApp::_write_state_to_path(const QString& path) {
    const QString failure = write_atomically(path, session_text(_collect_state()));
    if (!failure.isEmpty()) {
        dialogs().error("Error", "Could not save file:\n" + failure);
        return;
    }
    dialogs().info("Saved", "File saved:\n" + path);
}

void OrvelApp::save_file_as() {
    const QString ext = qtext(FILE_EXT);
    const QString path = dialogs().save_file(
        "Save ORVEL session", proposed_file_name(var_last_name.get(), "orvel_session"), ext.mid(1),
        {{"ORVEL files", "*" + ext}, {"JSON files", "*.json"}, {"All files", "*.*"}});
    if (path.isEmpty()) return;
    current_file = path;  // set first: after a failed write, Save tries this path again
    _write_state_to_path(path);
}

void OrvelApp::save_file_quick() {
    if (!current_file || current_file->isEmpty()) {
        save_file_as();
        return;
    }
    _write_state_to_path(*current_file);
}

}  // namespace orvel
