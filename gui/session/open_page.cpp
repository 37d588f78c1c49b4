// The Open page and the opening of a saved session.
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include <string>

#include "core/patient/today.h"
#include "core/questionnaire/constants.h"
#include "core/session/session_file.h"
#include "core/session/session_record.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "gui/session/file_output.h"

namespace orvel {
namespace {

constexpr int LOADED_INFO_WRAP = 800;

QPushButton* make_page_button(const QString& text, const char* name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    button->setAutoDefault(false);
    return button;
}

}  // namespace

void OrvelApp::_build_load_tab() {
    const PageCard page = make_page_card(tab_load, bg_color);
    page.card->setObjectName("load_card");
    QGridLayout* grid = page.grid;

    add_page_header(grid, logo_img, 0, 2);

    add_page_title(grid, font_title, "Open Saved Session", "load_title", 2);

    // "New Session" stands right of "Browse and Load...", in the same row.
    auto* buttons = new QWidget;
    set_background(buttons, Qt::white);
    auto* row = new QHBoxLayout(buttons);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(10);
    auto* browse = make_page_button("Browse and Load...", "btn_browse_load");
    QObject::connect(browse, &QPushButton::clicked, lifetime(),
                     [this] { load_file_from_dialog(); });
    row->addWidget(browse);
    auto* fresh = make_page_button("New Session", "btn_new_session");
    QObject::connect(fresh, &QPushButton::clicked, lifetime(), [this] { new_session(); });
    row->addWidget(fresh);
    grid_place(grid, buttons, 2, 0, pad(20, 5, 20, 10), sticky::West, 1, 2);

    auto* info = new WrapLabel(QString(), LOADED_INFO_WRAP);
    info->setObjectName("lbl_loaded_info");
    info->setTextFormat(Qt::PlainText);
    info->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    font_small.apply(info);
    lbl_loaded_info = info;
    grid_place(grid, info, 3, 0, pad_xy(20, 10), sticky::West, 1, 2);

    // No row or column takes extra space: the rows stay at the card's top left.
    grid->setRowStretch(4, 1);
    grid->setColumnStretch(2, 1);
}

void OrvelApp::load_file_from_dialog() {
    if (!_settle_unsaved_changes()) return;
    const QString ext = qtext(FILE_EXT);
    const QString path = _ask_open_path(
        "Open ORVEL session",
        {{"ORVEL files", "*" + ext}, {"JSON files", "*.json"}, {"All files", "*.*"}});
    if (path.isEmpty()) return;

    // The whole file is read and checked before anything of the session changes.
    const FileContent read = read_file_content(path);
    if (read.kind != FileContent::Kind::session) {
        dialogs().error("Error", "Could not open file:\n" + read.reason);
        return;
    }
    apply_state(*read.record);
    current_file = path;
    // A new session: what the last one knew of its files is no part of it.
    known_contents_.clear();
    if (const QString key = QFileInfo(path).canonicalFilePath(); !key.isEmpty()) {
        known_contents_.insert(key, read.digest);
    }
    // Applying set every holder, and the date check may have emptied a date of
    // birth the file holds: the session now counts as the file's.
    _mark_in_step_with_file();
    lbl_loaded_info->setText("Loaded file:\n" + path);
    notebook->setCurrentWidget(tab_patient);
}

void OrvelApp::apply_state(const SessionRecord& state) {
    const SessionRecord::Patient& patient = state.patient;
    const SessionRecord::Config& config = state.config;

    var_first_name.set(qtext(patient.first_name));
    var_last_name.set(qtext(patient.last_name));
    var_date_today.set(qtext(patient.test_date.value_or(date_text(today()))));

    // The stored age is not read: the check computes it as of today, or shows its
    // message in front of the half-filled page and empties the date and the age.
    var_dob.set(qtext(patient.dob));
    _on_dob_changed();

    var_gender.set(qtext(patient.gender));
    var_clinician.set(qtext(patient.clinician));
    // The choice groups follow their holders: the button of the stored code shows
    // selected, and none for a code no button has.
    var_form.set(qtext(config.form));
    var_layout.set(qtext(config.layout));
    var_test_type.set(qtext(config.test_type));

    current_questions = form_for_code(config.form).questions;

    // One entry per item: a missing array, or the items a short one lacks, have no
    // answer. (The reader refuses an array longer than the form.)
    auto fitted = [n = current_questions.size()](const std::optional<Answers>& stored) {
        Answers answers = stored.value_or(Answers());
        if (answers.size() < n) answers.resize(n, "");
        return answers;
    };
    responses_unaided = fitted(state.responses_unaided);
    responses_aided = fitted(state.responses_aided);

    global_unaided = state.scores.global_unaided;
    global_aided = state.scores.global_aided;
    global_benefit = state.scores.global_benefit;

    _clear_items_tab();
}

}  // namespace orvel
