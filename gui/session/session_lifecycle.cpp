// The session in progress as a clinic goes through it, one patient after another:
// whether it changed since it was last saved or opened, the status bar that names
// its file, New Session, and the question before a session with changes is left
// (closing the window, New Session, opening another session).
#include <QCloseEvent>
#include <QFileInfo>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QTabWidget>
#include <QWidget>

#include <memory>

#include "core/patient/today.h"
#include "core/questionnaire/item_bank.h"
#include "gui/app/event_hook.h"
#include "gui/app/orvel_app.h"
#include "gui/app/qt_text.h"

namespace orvel {

void OrvelApp::_build_status_bar() {
    status_file = new QStatusBar(root);
    status_file->setObjectName("status_file");
    status_file->setContentsMargins(8, 0, 0, 0);  // the text in line with the notebook's edge
    lbl_status_file = new QLabel;
    lbl_status_file->setObjectName("lbl_status_file");
    lbl_status_file->setTextFormat(Qt::PlainText);
    status_file->addWidget(lbl_status_file, 1);
    root->layout()->addWidget(status_file);
    _show_file_status();
}

void OrvelApp::_show_file_status() {
    if (lbl_status_file == nullptr) return;
    QString text = "New session (not saved)";
    QString path;
    if (current_file && !current_file->isEmpty()) {
        path = *current_file;
        text = "File: " + QFileInfo(path).fileName();
        if (unsaved_changes) text += " (unsaved changes)";
    }
    lbl_status_file->setText(text);
    lbl_status_file->setToolTip(path);
    status_file->setToolTip(path);
}

void OrvelApp::_watch_session_changes() {
    // A holder tells its followers of every set, also of the value it already had
    // (opening a session sets every holder, the date check sets the age again):
    // only a new value is a change.
    auto watch = [this](Bound<QString>& holder, bool scores) {
        holder.follow(lifetime(), [this, scores, last = std::make_shared<QString>(holder.get())](
                                      const QString& value) {
            if (value == *last) return;
            *last = value;
            _note_change(scores);
        });
    };
    for (Bound<QString>* holder : {&var_first_name, &var_last_name, &var_date_today, &var_dob,
                                   &var_age, &var_gender, &var_clinician, &var_layout}) {
        watch(*holder, false);
    }
    // The scores are computed with the form's reversed items, for the test type's columns.
    watch(var_form, true);
    watch(var_test_type, true);
}

void OrvelApp::_note_change(bool scores) {
    if (scores) scores_stale = true;
    changed_since_step_ = true;
    if (unsaved_changes) return;
    unsaved_changes = true;
    _show_file_status();
}

void OrvelApp::_update_unsaved_changes() {
    unsaved_changes = changed_since_step_ || current_file != file_in_step_;
    _show_file_status();
}

void OrvelApp::_mark_in_step_with_file() {
    file_in_step_ = current_file;
    changed_since_step_ = false;
    unsaved_changes = false;
    scores_stale = false;
    _show_file_status();
}

void OrvelApp::_bring_scores_up_to_date() {
    if (mode == Layout::all) _copy_all_page_answers_to_arrays();
    if (scores_stale) update_results();
}

bool OrvelApp::_settle_unsaved_changes() {
    if (!unsaved_changes) return true;
    const StandardButton choice = dialogs().question(StandardQuestion{
        .title = "Unsaved changes",
        .text = "Save the changes to this session first?",
        .buttons = {StandardButton::save, StandardButton::discard, StandardButton::cancel},
        .default_button = StandardButton::save,
        .escape_button = StandardButton::cancel});
    switch (choice) {
        case StandardButton::save:
            return _save();
        case StandardButton::discard:
            return true;
        default:  // Cancel
            break;
    }
    return false;
}

void OrvelApp::_guard_close() {
    root->installEventFilter(new EventHook(lifetime(), [this](QObject* target, QEvent* event) {
        if (target != root || event->type() != QEvent::Close) return false;
        if (_settle_unsaved_changes()) return false;
        event->ignore();  // the window stays open with the session in it
        return true;
    }));
}

void OrvelApp::new_session() {
    if (!_settle_unsaved_changes()) return;

    // The pages first, so that no page of the last patient writes into the new session.
    _clear_items_tab();
    mode.reset();
    test_type.reset();

    for (Bound<QString>* holder :
         {&var_first_name, &var_last_name, &var_dob, &var_age, &var_clinician}) {
        holder->set("");
    }
    var_date_today.set(qtext(date_text(today())));
    _clear_all_radio_groups();

    current_questions = FORM_A_QUESTIONS;
    current_q_index = 0;
    responses_unaided.assign(FORM_A_QUESTIONS.size(), "");
    responses_aided.assign(FORM_A_QUESTIONS.size(), "");
    global_unaided.reset();
    global_aided.reset();
    global_benefit.reset();
    _reset_results_page();

    current_file.reset();
    known_contents_.clear();
    lbl_loaded_info->clear();
    _mark_in_step_with_file();
    notebook->setCurrentWidget(tab_patient);
}

}  // namespace orvel
