// The Items tab, which shows the answer arrays on every entry: its page is built
// once for a layout and its columns (items_paged.cpp, items_all.cpp), and shown
// again while they stay. Every answer chosen on either page is written here.
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QLayout>
#include <QWidget>

#include <string>

#include "core/questionnaire/item_bank.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"

namespace orvel {

const std::string& OrvelApp::_answer_at(const Answers& answers, std::size_t index) {
    static const std::string no_answer;
    return index < answers.size() ? answers[index] : no_answer;
}

void OrvelApp::_store_answer(AnswerColumn column, std::size_t index, const std::string& letter) {
    Answers& answers = column == AnswerColumn::unaided ? responses_unaided : responses_aided;
    if (index < answers.size() && answers[index] != letter) {
        answers[index] = letter;
        _note_change(true);
    }
}

void OrvelApp::refresh_items_content() {
    const QString form = var_form.get();
    const QString layout = var_layout.get();
    test_type = test_type_for_code(utf8(var_test_type.get()));
    if (form.isEmpty() || layout.isEmpty() || var_test_type.get().isEmpty()) {
        _clear_items_tab();
        return;
    }

    // Scoring takes the form's reversed and excluded items from its code when it runs.
    current_questions = form_for_code(utf8(form)).questions;

    // Answers belong to positions, not to items: a change of form keeps them. An
    // unaided array of another length cannot be matched to the items and starts
    // over; a short aided array is filled up with no answers so that no item reads
    // or writes past its end.
    const std::size_t n = current_questions.size();
    if (responses_unaided.size() != n) {
        responses_unaided.assign(n, "");
        responses_aided.assign(n, "");
    } else if (responses_aided.size() < n) {
        responses_aided.resize(n, "");
    }

    // The page already in the tab serves when it has the layout and the columns
    // chosen now; it is shown with the arrays, as a page built now would be.
    const bool all = layout_for_code(utf8(layout)) == Layout::all;
    if (all ? _reuse_built_items_all() : _reuse_built_items_paged()) return;
    _clear_items_tab();
    if (all) {
        show_items_all();
    } else {
        show_items_paged();
    }
    _show_built_items_page();
}

void OrvelApp::_show_built_items_page() {
    // A page added to the shown tab is shown by Qt only in the next pass of the
    // event loop, its widgets' requests to be polished (a button then asks for a
    // new size) wait behind the paint that the change of tab asked for, and each
    // level of its widgets is laid out in a pass of its own: the tab was painted
    // four times, half laid out, before it settled. Shown, polished and laid out
    // here, it is painted once.
    if (!tab_items->isVisible()) return;
    for (QWidget* page : tab_items->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        // As Qt shows it: unless it was hidden on purpose.
        if (!(page->isHidden() && page->testAttribute(Qt::WA_WState_ExplicitShowHide))) {
            page->show();
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::PolishRequest);
    lay_out_now();
}

void OrvelApp::_clear_items_tab() {
    // The all-items page's wheel rule is a child of the page and goes with it.
    const auto children = tab_items->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) delete child;
    paged_card = nullptr;
    q_label = nullptr;
    unaided_radios.clear();
    aided_radios.clear();
    all_unaided_vars.clear();
    all_aided_vars.clear();
}

}  // namespace orvel
