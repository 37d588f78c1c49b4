// The application object: it owns every piece of state of the running program.
// Its fields and operations are grouped below by the page or subsystem that owns
// them; each group's heading names the file under gui/ that defines its
// operations and builds its widgets. The pages and the session commands call one
// another only through these operations (README, "Who calls whom").
// What can be computed without a window lives in core/ and is called from here.
#pragma once

#include <QByteArray>
#include <QColor>
#include <QHash>
#include <QPixmap>
#include <QPoint>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/questionnaire/choices.h"
#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/score_value.h"
#include "core/questionnaire/scoring.h"
#include "core/scaling/font_sizes.h"
#include "gui/app/bound.h"
#include "gui/app/dialogs.h"
#include "gui/app/named_font.h"

class QComboBox;
class QDialog;
class QCalendarWidget;
class QFrame;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStatusBar;
class QTabWidget;
class QTimer;
class QWidget;

namespace orvel {

class EventHook;
class NormsChartView;
class Tooltip;
class WrapLabel;
struct CivilDate;
struct SessionRecord;

// Which of the two answer arrays.
enum class AnswerColumn { unaided, aided };

// The notebook's four tabs, in their order on the tab strip.
enum class Tab { patient, items, results, open };

// The position of `tab` on the tab strip, as QTabWidget counts them.
constexpr int tab_index(Tab tab) { return static_cast<int>(tab); }

class OrvelApp {
public:
    // `dialogs` shows every message box and file dialog; without one the program
    // uses the real Qt dialogs, modal to `root`.
    explicit OrvelApp(QWidget* root, Dialogs* dialogs = nullptr);
    ~OrvelApp();
    OrvelApp(const OrvelApp&) = delete;
    OrvelApp& operator=(const OrvelApp&) = delete;

    Dialogs& dialogs() { return *dialogs_; }

    // Context object for every connection, timer and event filter that calls back
    // into the application object: it is destroyed first, so nothing calls in once
    // the object is gone, even while the window it built lives on.
    QObject* lifetime() const { return lifetime_.get(); }

    // ==== Main window, notebook and tab dispatch: app/orvel_app.cpp ==================
    QWidget* root = nullptr;
    int base_width = BASE_WIDTH;
    int base_height = BASE_HEIGHT;
    QColor bg_color{"#f7efe3"};
    std::optional<QPixmap> logo_img;
    QTabWidget* notebook = nullptr;
    QWidget* tab_patient = nullptr;
    QWidget* tab_items = nullptr;
    QWidget* tab_results = nullptr;
    QWidget* tab_load = nullptr;

    void on_tab_changed();

private:
    // Constructor helpers: the main window's title, size and look; the notebook
    // with its four tabs.
    void _set_up_main_window();
    void _build_notebook();

    std::unique_ptr<QObject> lifetime_;
    std::unique_ptr<Dialogs> own_dialogs_;
    Dialogs* dialogs_ = nullptr;

public:
    // ==== Named fonts and their rescale: app/font_scaling.cpp ========================
    int base_title_size = BASE_SIZES.title;
    int base_label_size = BASE_SIZES.label;
    int base_small_size = BASE_SIZES.small;
    NamedFont font_title{"Segoe UI", base_title_size, true};
    NamedFont font_label{"Segoe UI", base_label_size};
    NamedFont font_small{"Segoe UI", base_small_size};
    QTimer* _resize_job = nullptr;  // the pending rescale, or none

    void on_resize();
    void _apply_resize();

private:
    // The rescale on every resize inside the window.
    void _watch_configure_events();

    QTimer* resize_timer_ = nullptr;  // the one rescale timer; _resize_job while pending
    QPointer<EventHook> resize_hook_;

public:
    // ==== The Patient tab's tooltip: app/tab_tooltip.cpp =============================
    std::unique_ptr<Tooltip> tab_tooltip;

    // `position` in the notebook's coordinates, `screen_position` the pointer's.
    void _on_notebook_hover(QPoint position, QPoint screen_position);

private:
    // The tooltip follows the pointer over the tab strip.
    void _watch_notebook_pointer();

    QPointer<EventHook> hover_hook_;

public:
    // ==== Patient page: pages/patient_page.cpp =======================================
    // The patient's values and the three choices.
    Bound<QString> var_first_name;
    Bound<QString> var_last_name;
    Bound<QString> var_date_today;
    Bound<QString> var_dob;
    Bound<QString> var_age;
    Bound<QString> var_gender;
    Bound<QString> var_clinician;
    Bound<QString> var_form;
    Bound<QString> var_layout;
    Bound<QString> var_test_type;
    std::vector<QRadioButton*> gender_radios;
    std::vector<QRadioButton*> form_radios;
    std::vector<QRadioButton*> layout_radios;
    std::vector<QRadioButton*> type_radios;
    QLineEdit* dob_entry = nullptr;

    void _build_patient_tab();
    void _clear_all_radio_groups();
    // Whether the user's pick of form `to` over `from` goes ahead: a change to the
    // other form while answers are held is asked first.
    bool _confirm_form_change(const QString& from, const QString& to);

    // ==== Date of birth and the date picker: pages/date_of_birth.cpp =================
    std::unique_ptr<Bound<QString>> month_var;
    std::unique_ptr<Bound<int>> year_var;

    void open_dob_calendar();
    void _on_dob_changed();
    // The check of _on_dob_changed, run before a command writes or prints: a date of
    // birth still being typed is checked as when the entry is left. Whether the date
    // of birth passed (an empty one does); after "Invalid date" nothing is written.
    bool _dob_checked_before_writing();

private:
    QPointer<QDialog> dob_picker_;
    QPointer<QCalendarWidget> dob_calendar_;
    bool dob_checking_ = false;  // a message box of the check is open
    // The year box shows `year_var` as text; the two follow each other.
    std::unique_ptr<Bound<QString>> year_text_;

    // The date picker's inner operations: show the month of the combo boxes; write
    // the selected day, check it and close.
    void update_calendar();
    void on_ok();
    // The picker's month and year holders, starting at `start`.
    void _start_picker_holders(const CivilDate& start);

public:
    // ==== Items tab, whichever page it shows: pages/items_tab.cpp ====================
    // The answers and the form they belong to; every subsystem reads them, and
    // opening a session (session/open_page.cpp) replaces them.
    ItemTexts current_questions = FORM_A_QUESTIONS;  // the current form starts as Form A
    Answers responses_unaided = Answers(FORM_A_QUESTIONS.size(), "");
    Answers responses_aided = Answers(FORM_A_QUESTIONS.size(), "");
    std::optional<Layout> mode;         // layout of the Items page built last
    std::optional<TestType> test_type;  // read at the last entry to the Items tab

    void _clear_items_tab();
    void refresh_items_content();
    // Shows the page just built into the Items tab, laid out, when the tab is shown.
    void _show_built_items_page();

private:
    // Entry `index` of an answer array, or "" past its end.
    static const std::string& _answer_at(const Answers& answers, std::size_t index);
    // The one place where an answer is written into an answer array: every choice
    // on either Items page, Previous and Next, and the all-items copy. Writes entry
    // `index` when the array has it and holds another answer; never grows the array.
    // (Opening a session and the rebuild's reset replace whole arrays.)
    void _store_answer(AnswerColumn column, std::size_t index, const std::string& letter);

public:
    // ==== One-item-per-page page: pages/items_paged.cpp ==============================
    int current_q_index = 0;
    QPointer<QFrame> paged_card;
    QPointer<WrapLabel> q_label;
    std::unique_ptr<Bound<int>> var_paged_unaided;
    std::unique_ptr<Bound<int>> var_paged_aided;
    std::vector<QRadioButton*> unaided_radios;
    std::vector<QRadioButton*> aided_radios;
    QPointer<QPushButton> btn_prev;
    QPointer<QPushButton> btn_next;

    void show_items_paged();
    void load_current_question_into_ui();
    void save_current_answers();
    void go_prev_question();
    void go_next_question();
    void _update_question_wrap();

private:
    // Stores every choice of the one-item-per-page page as it is made, for as long
    // as `page` lives.
    void _store_paged_choices(QObject* page);
    // The one-item-per-page page answered and moved on from the keyboard, for as
    // long as `page` lives; `_on_paged_key` handles one key press on `target` and
    // says whether it took it.
    void _answer_paged_by_keys(QWidget* page);
    bool _on_paged_key(QObject* target, const QKeyEvent* key);
    // The Items page in the tab, where it has the layout and the columns now chosen,
    // made to show what a page built now would show: the arrays, the current form's
    // texts, at the item last shown. Returns whether there was such a page; where
    // there was none the tab is built anew. (_reuse_built_items_all is the same
    // for the all-items page.)
    bool _reuse_built_items_paged();
    // Starts the short timer that fits the question label to its card.
    void _fit_question_soon();

public:
    // ==== All-items page: pages/items_all.cpp ========================================
    std::vector<std::unique_ptr<Bound<QString>>> all_unaided_vars;
    std::vector<std::unique_ptr<Bound<QString>>> all_aided_vars;

    void show_items_all();
    void _copy_all_page_answers_to_arrays();

private:
    // The parts of the all-items page that the next entry updates (AllItemsPageParts
    // of items_all.cpp); present while the page is built.
    QPointer<QObject> all_items_parts_;

    // Builds one bordered row of the all-items page into `body`; returns its item
    // label.
    WrapLabel* _build_all_items_row(QWidget* body, std::size_t index, int wrap_length, bool both);
    // As _reuse_built_items_paged, for the all-items page.
    bool _reuse_built_items_all();

public:
    // ==== Results page and the scores: pages/results_page.cpp ========================
    // The stored scores; opening a session replaces them.
    StoredScore global_unaided;
    StoredScore global_aided;
    StoredScore global_benefit;
    QFrame* results_card = nullptr;
    QLabel* lbl_unaided_val = nullptr;
    QLabel* lbl_aided_val = nullptr;
    QLabel* lbl_benefit_val = nullptr;
    QLabel* lbl_unaided_interp = nullptr;
    QLabel* lbl_aided_interp = nullptr;
    QLabel* lbl_benefit_interp = nullptr;
    QLabel* lbl_answered = nullptr;
    NormsChartView* results_chart = nullptr;

    void _build_results_tab();
    void update_results();
    // Puts the Results page back as it was at start-up.
    void _reset_results_page();

private:
    // Shows freshly computed scores and figures on the Results page.
    void _show_results(const InterpretationFigures& figures);

public:
    // ==== Session record, Save and Save As: session/session_commands.cpp =============
    std::optional<QString> current_file;  // where Save writes without asking

    SessionRecord _collect_state() const;
    // Whether the session was written.
    bool _write_state_to_path(const QString& path);
    void save_file_as();
    void save_file_quick();

private:
    // Save As and Save; each returns whether the session was written.
    bool _save_as();
    bool _save();
    // Save As once the date of birth has passed its check.
    bool _save_as_checked();
    // The file dialog of `dialog`, asked again until the path chosen may be written
    // (_before_replacing); the path, or an empty one when the user cancelled.
    struct SaveDialog {
        QString title;
        QString initial_name;
        QString default_suffix;
        QList<FileType> types;
    };
    enum class Replacing { session_by_save, session_by_save_as, report };
    QString _choose_save_path(SaveDialog dialog, Replacing what);
    // What the user chose about the file at `path` that `what` would replace.
    // Save writes without asking unless the file holds another patient's session;
    // in a file as this session last read or wrote it, a changed date of birth
    // alone is the same patient. Save As and the report ask before any file is
    // replaced, the report above all before a session. A file whose content
    // cannot be read is asked about by each.
    enum class Overwrite { write, choose_again, cancel };
    Overwrite _before_replacing(const QString& path, Replacing what,
                                const QString& dialog_title = {});
    // The file at `path` now holds these bytes, read or written by this session.
    void _remember_content(const QString& path, std::string_view bytes);
    // Save As has chosen `path`: it becomes the current file and is written.
    bool _write_new_current_file(const QString& path);

    // A digest of the bytes this session last read or wrote in each file, by the
    // file's canonical path.
    QHash<QString, QByteArray> known_contents_;

public:
    // ==== The PDF report: session/pdf_command.cpp ====================================
    void save_as_pdf();

    // ==== Open page, opening a session: session/open_page.cpp ========================
    QLabel* lbl_loaded_info = nullptr;

    void apply_state(const SessionRecord& state);
    void _build_load_tab();
    void load_file_from_dialog();

    // ==== The session in progress and New Session: session/session_lifecycle.cpp =====
    // Its changes since the last save or open, the status bar, the question before
    // leaving it.
    // The session differs from the file Save writes: a patient value, a choice or
    // an answer changed since the last save or open (or since the start), or Save
    // now writes another file than the one the session was last saved to or
    // opened from (after a Save As that failed).
    bool unsaved_changes = false;
    // An answer, the form or the test type changed since the scores were last
    // computed or opened: a save computes them first.
    bool scores_stale = false;
    QStatusBar* status_file = nullptr;  // which file Save writes, and whether it is behind
    QLabel* lbl_status_file = nullptr;  // its one line

    // Empties the session for the next patient, as at a fresh start, once the
    // changes of the session in progress are settled.
    void new_session();
    // Whether the session in progress may be left: it has no changes, or the user
    // saved them or chose to discard them. A save that is cancelled or fails keeps it.
    bool _settle_unsaved_changes();
    // A change of the session; `scores` when the scores no longer match it.
    void _note_change(bool scores);
    // The session now matches the file it was saved to or opened from.
    void _mark_in_step_with_file();
    // unsaved_changes again, after the current file changed.
    void _update_unsaved_changes();
    void _show_file_status();
    // The all-items copy, then the scores computed again where they are stale.
    void _bring_scores_up_to_date();

private:
    void _build_status_bar();
    void _watch_session_changes();
    void _guard_close();

    // The file the session is in step with (the current file when it was last
    // saved or opened), and whether the session changed since.
    std::optional<QString> file_in_step_;
    bool changed_since_step_ = false;

public:
    // ==== Where the file dialogs start: session/file_dialogs.cpp =====================
    // The folder of the last path a file dialog gave in this run; empty until then.
    QString last_dialog_folder;

    // Where a file dialog starts: the current file's folder, else the folder last
    // used in this run, else the documents folder.
    QString _dialog_folder() const;
    // The file dialogs, started in _dialog_folder(); the folder of a path chosen
    // is remembered for the next one.
    // `folder`, where given, overrides the start folder.
    QString _ask_save_path(const QString& title, const QString& initial_name,
                           const QString& default_suffix, const QList<FileType>& types,
                           const QString& folder = {});
    QString _ask_open_path(const QString& title, const QList<FileType>& types);

private:
    // ==== The keyboard shortcuts of the commands: app/shortcuts.cpp ==================
    void _add_shortcuts();
};

}  // namespace orvel
