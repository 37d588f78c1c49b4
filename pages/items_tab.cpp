// The Items tab, rebuilt from the answer arrays on every entry, and its
// one-item-per-page layout.
#include <QLabel>
#include <QLayout>
#include <QWidget>

#include "app/orvel_app.h"

namespace orvel {

void OrvelApp::refresh_items_content() {
    const QString form = var_form.get();
    const QString layout = var_layout.get();
    test_type = var_test_type.get();
    // With a choice still missing, the tab is left empty and the answers are kept.
    if (form.isEmpty() || layout.isEmpty() || test_type->isEmpty()) {
        _clear_items_tab();
        return;
    }

    const Form chosen = form_for_code(form.toStdString());
    current_questions = chosen.questions;
    current_reversed = chosen.reversed;
    current_global_exclude = chosen.global_exclude;

    const std::size_t n = current_questions.size();
    // Answers survive re-entry and a change to a form of equal length; a different length discards
    // both lists. Only the unaided list is measured, so code that resizes one must resize the
    // other alike.
    if (responses_unaided.size() != n) {
        responses_unaided.assign(n, "");
        responses_aided.assign(n, "");
    }

    _clear_items_tab();
    if (layout == "all") {
        show_items_all();
    } else {
        show_items_paged();
    }
}

void OrvelApp::_clear_items_tab() {
    const auto children = tab_items->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    // Direct children only: deleting a widget deletes its own children, so a recursive list would
    // hold pointers already freed.
    for (QWidget* child : children) delete child;
    paged_card = nullptr;
    q_label = nullptr;
}

void OrvelApp::show_items_paged() { mode = "paged"; }

void OrvelApp::load_current_question_into_ui() {}

void OrvelApp::save_current_answers() {}

void OrvelApp::go_prev_question() {}

void OrvelApp::go_next_question() {}

void OrvelApp::_update_question_wrap() {}

}  // namespace orvel
