// The one-item-per-page page of the Items tab: one item at a time, a column of
// the seven answers for each answer array shown, and Previous and Next.
#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>

#include "core/questionnaire/constants.h"
#include "gui/app/answer_keys.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/style.h"
#include "gui/app/wrap_label.h"

namespace orvel {
namespace {

constexpr int INITIAL_QUESTION_WRAP = 700;
constexpr int QUESTION_SIDE_MARGINS = 80;  // the question label's two 40-pixel margins
constexpr int FIT_QUESTION_DELAY_MS = 50;
const QColor FOCUSED_COLUMN{"#f3e7d6"};  // the background of the column with the keyboard focus

// The column that holds the keyboard focus shows it with a tinted background. It
// keeps it while the focus is nowhere (another window is active, or the page is
// being destroyed) and gives it up when the focus moves to another widget.
void show_focus_in_column(QGroupBox* column) {
    QObject::connect(qApp, &QApplication::focusChanged, column, [column](QWidget*, QWidget* now) {
        if (now == nullptr) return;
        const QColor colour = column->isAncestorOf(now) ? FOCUSED_COLUMN : QColor(Qt::white);
        if (column->palette().color(QPalette::Window) != colour) set_background(column, colour);
    });
}

// A group box holding one column of the seven answers, bound to `holder`.
QGroupBox* build_answer_column(const QString& caption, const QString& name, Bound<int>& holder,
                               std::vector<QRadioButton*>& radios, NamedFont& font) {
    auto* box = new QGroupBox(caption);
    box->setObjectName(name + "_box");
    font.apply(box);
    set_background(box, Qt::white);
    auto* column = new QVBoxLayout(box);
    column->setSpacing(0);

    // Each answer shows the letter that chooses it ("A  Always (99%)"), as the
    // all-items lists do, and is spoken with it ("Unaided: A, Always (99%)").
    std::vector<std::pair<QRadioButton*, int>> buttons;
    for (int position = 0; position < ANSWER_STEPS; ++position) {
        const auto& [letter, meaning] = OPTION_TEXTS_TABLE[static_cast<std::size_t>(position)];
        auto* radio = new QRadioButton(qtext(letter) + "  " + qtext(meaning));
        radio->setObjectName(QString("%1_%2").arg(name).arg(position));
        radio->setAccessibleName(caption + ": " + qtext(letter) + ", " + qtext(meaning));
        font.apply(radio);
        box_place(column, radio, pad_xy(15, 3), sticky::EastWest);
        radios.push_back(radio);
        buttons.emplace_back(radio, position);
    }
    column->addStretch(1);
    bind_radio_group(holder, buttons, box);
    show_focus_in_column(box);
    return box;
}

// The letter at `position` of LETTERS, or "" for no choice.
std::string letter_of(int position) {
    if (position < 0 || position >= ANSWER_STEPS) return "";
    return std::string(LETTERS[static_cast<std::size_t>(position)]);
}

bool holds(const std::vector<QRadioButton*>& radios, const QObject* object) {
    return std::find(radios.begin(), radios.end(), object) != radios.end();
}

// Keyboard focus on a column: on its chosen answer, or its first where none is.
void focus_column(const std::vector<QRadioButton*>& radios) {
    if (radios.empty()) return;
    const auto chosen = std::find_if(radios.begin(), radios.end(),
                                     [](const QRadioButton* radio) { return radio->isChecked(); });
    (chosen != radios.end() ? *chosen : radios.front())->setFocus(Qt::OtherFocusReason);
}

QPushButton* build_nav_button(const QString& text, const QString& name) {
    auto* button = new QPushButton(text);
    button->setObjectName(name);
    apply_nav_button_style(button);
    return button;
}

}  // namespace

void OrvelApp::show_items_paged() {
    mode = Layout::paged;

    const PageCard page = make_inset_card(bg_color, 40);
    tab_items->layout()->addWidget(page.outer);
    QFrame* card = page.card;
    card->setObjectName("paged_card");
    paged_card = card;
    QGridLayout* grid = page.grid;
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(2, 1);

    add_page_header(grid, logo_img, 0, 2);

    auto* question = new WrapLabel("", INITIAL_QUESTION_WRAP);
    question->setObjectName("q_label");
    font_label.apply(question);
    grid_place(grid, question, 1, 0, pad(40, 10, 40, 15), sticky::West, 1, 2);
    q_label = question;

    var_paged_unaided = std::make_unique<Bound<int>>(-1);
    var_paged_aided = std::make_unique<Bound<int>>(-1);
    unaided_radios.clear();
    aided_radios.clear();
    grid_place(
        grid,
        build_answer_column("Unaided", "unaided", *var_paged_unaided, unaided_radios, font_label),
        2, 0, pad(60, 10, 20, 10));
    if (test_type == TestType::both) {
        grid_place(
            grid, build_answer_column("Aided", "aided", *var_paged_aided, aided_radios, font_label),
            2, 1, pad(20, 10, 60, 10));
    }

    auto* nav = new QWidget;
    auto* nav_row = new QHBoxLayout(nav);
    nav_row->setContentsMargins(0, 0, 0, 0);
    nav_row->setSpacing(0);
    btn_prev = build_nav_button("◀ Previous", "btn_prev");
    btn_next = build_nav_button("Next ▶", "btn_next");
    box_place(nav_row, btn_prev, pad(15, 0, 15, 0));
    box_place(nav_row, btn_next, pad(15, 0, 15, 0));
    QObject::connect(btn_prev, &QPushButton::clicked, card, [this] { go_prev_question(); });
    QObject::connect(btn_next, &QPushButton::clicked, card, [this] { go_next_question(); });
    grid_place(grid, nav, 3, 0, pad(0, 15, 0, 20), sticky::Centre, 1, 2);

    _answer_paged_by_keys(card);

    var_paged_unaided->set(-1);
    var_paged_aided->set(-1);
    load_current_question_into_ui();
    _store_paged_choices(card);
    _fit_question_soon();
}

bool OrvelApp::_reuse_built_items_paged() {
    const bool both = test_type == TestType::both;
    if (!paged_card || !q_label || aided_radios.empty() == both) return false;
    mode = Layout::paged;
    load_current_question_into_ui();
    _fit_question_soon();
    return true;
}

void OrvelApp::_fit_question_soon() {
    // Fits the question label once the card has its real width. The timer goes
    // with the card; a newer page starts its own.
    QTimer::singleShot(FIT_QUESTION_DELAY_MS, paged_card, [this] { _update_question_wrap(); });
}

void OrvelApp::load_current_question_into_ui() {
    const int k = current_q_index;
    const auto index = static_cast<std::size_t>(k);
    if (q_label) {
        q_label->setText(QString("Item %1:  ").arg(k + 1) + qtext(current_questions.at(index)));
    }

    var_paged_unaided->set(letter_position(_answer_at(responses_unaided, index)));
    if (test_type == TestType::both) {
        var_paged_aided->set(letter_position(_answer_at(responses_aided, index)));
    }

    const bool last = index + 1 >= current_questions.size();
    if (btn_prev) btn_prev->setEnabled(k > 0);
    if (btn_next) btn_next->setText(last ? "Last Item ▶" : "Next ▶");

    // A screen reader names each column with its item and reads the item with it.
    for (const auto& [radios, column] :
         {std::pair{&unaided_radios, "unaided"}, std::pair{&aided_radios, "aided"}}) {
        if (radios->empty()) continue;
        QWidget* box = radios->front()->parentWidget();
        box->setAccessibleName(QString("Item %1, %2 answer").arg(k + 1).arg(column));
        box->setAccessibleDescription(qtext(current_questions.at(index)));
    }

    // Each item opens with the keyboard on its unaided column; a keyboard user
    // moving along the tabs stays on them.
    if (QApplication::focusWidget() != notebook->tabBar()) focus_column(unaided_radios);
}

void OrvelApp::_answer_paged_by_keys(QWidget* page) {
    auto* keys = new EventHook(page, [this](QObject* target, QEvent* event) {
        return event->type() == QEvent::KeyPress &&
               _on_paged_key(target, static_cast<QKeyEvent*>(event));
    });
    for (const auto* radios : {&unaided_radios, &aided_radios}) {
        for (QRadioButton* radio : *radios) radio->installEventFilter(keys);
    }
    btn_prev->installEventFilter(keys);
    btn_next->installEventFilter(keys);
}

// A to G (either case) answers the column with the focus; in "both" a letter in
// the unaided column moves on to the aided one. Return presses the focused button,
// or "Next ▶" from a column; Page Up presses "◀ Previous".
bool OrvelApp::_on_paged_key(QObject* target, const QKeyEvent* key) {
    if (!is_plain_key(*key)) return false;
    const int code = key->key();
    if (code == Qt::Key_Return || code == Qt::Key_Enter) {
        QPushButton* button = target == btn_prev ? btn_prev : btn_next;
        if (button) button->click();
        return true;
    }
    if (code == Qt::Key_PageUp) {
        if (btn_prev) btn_prev->click();  // does nothing while disabled, on the first item
        return true;
    }
    const std::optional<std::size_t> answer = answer_position(*key);
    if (!answer) return false;
    const int position = static_cast<int>(*answer);
    if (holds(unaided_radios, target)) {
        var_paged_unaided->set(position);
        focus_column(aided_radios.empty() ? unaided_radios : aided_radios);
        return true;
    }
    if (holds(aided_radios, target)) {
        var_paged_aided->set(position);
        focus_column(aided_radios);
        return true;
    }
    return false;
}

void OrvelApp::_store_paged_choices(QObject* page) {
    // A choice is stored the moment it is made, in the columns the page shows. Only
    // a choice of a letter is stored here: the holders fall back to nothing chosen
    // only when an item is shown, and showing stores nothing (Previous does).
    auto store_in = [this](AnswerColumn column) {
        return [this, column](int position) {
            if (position < 0) return;
            _store_answer(column, static_cast<std::size_t>(current_q_index), letter_of(position));
        };
    };
    var_paged_unaided->follow(page, store_in(AnswerColumn::unaided));
    if (test_type == TestType::both) var_paged_aided->follow(page, store_in(AnswerColumn::aided));
}

void OrvelApp::save_current_answers() {
    const auto index = static_cast<std::size_t>(current_q_index);
    _store_answer(AnswerColumn::unaided, index, letter_of(var_paged_unaided->get()));
    if (test_type == TestType::both) {
        _store_answer(AnswerColumn::aided, index, letter_of(var_paged_aided->get()));
    }
}

void OrvelApp::go_prev_question() {
    save_current_answers();
    if (current_q_index > 0) {
        --current_q_index;
        load_current_question_into_ui();
    }
}

void OrvelApp::go_next_question() {
    const bool unaided_missing = var_paged_unaided->get() == -1;
    const bool aided_missing = test_type == TestType::both && var_paged_aided->get() == -1;
    if (unaided_missing || aided_missing) {
        dialogs().warning("Incomplete item",
                          "Please select an option for all required columns before going to the "
                          "next item.");
        return;
    }

    save_current_answers();
    const int last = static_cast<int>(current_questions.size()) - 1;
    if (current_q_index < last) {
        ++current_q_index;
        load_current_question_into_ui();
    } else {
        dialogs().info("Items complete", "You have answered all items.");
    }
}

void OrvelApp::_update_question_wrap() {
    if (!paged_card || !q_label) return;
    const int width = paged_card->width();
    if (width > QUESTION_SIDE_MARGINS) q_label->set_wrap_length(width - QUESTION_SIDE_MARGINS);
}

}  // namespace orvel
