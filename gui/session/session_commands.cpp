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
