// The Patient page: the patient's details and the three configuration choices.
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPalette>
#include <QProxyStyle>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/questionnaire/choices.h"
#include "gui/app/accessible_roles.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/style.h"

namespace orvel {
namespace {

// A text entry as wide as `chars` average characters of its font, so that it
// grows and shrinks with the named font it uses.
class CharWidthEntry : public QLineEdit {
public:
    explicit CharWidthEntry(int chars) : chars_(chars) {
        setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    }

    QSize sizeHint() const override {
        ensurePolished();
        const QMargins text = textMargins();
        // The 4 pixels are the line edit's own space on either side of its text.
        const int content =
            chars_ * fontMetrics().averageCharWidth() + text.left() + text.right() + 4;
        QStyleOptionFrame option;
        initStyleOption(&option);
        const QSize size =
            style()->sizeFromContents(QStyle::CT_LineEdit, &option, QSize(content, 0), this);
        return {size.width(), QLineEdit::sizeHint().height()};
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

private:
    int chars_;
};

// The page's group boxes have a white background; the themed style would tint it.
class WhiteGroupBoxStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        if (element != PE_FrameGroupBox) {
            QProxyStyle::drawPrimitive(element, option, painter, widget);
            return;
        }
        // The frame starts below the caption, as the themed style draws it.
        const int caption = std::max(pixelMetric(PM_ExclusiveIndicatorHeight, option, widget),
                                     option->fontMetrics.height());
        const QRectF frame =
            QRectF(option->rect.adjusted(0, caption + 3, 0, 0)).adjusted(0.5, 0.5, -0.5, -0.5);
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(option->palette.window().color().darker(140));
        painter->setBrush(Qt::white);
        painter->drawRoundedRect(frame, 2, 2);
        painter->restore();
    }
};

// One style for every group box of the page, alive as long as the program.
QStyle* white_group_box_style() {
    static QStyle* style = new WhiteGroupBoxStyle(create_themed_style());
    return style;
}

using RadioChoices = std::vector<std::pair<QString, QString>>;  // text, value

const RadioChoices GENDER_CHOICES = {{"Male", "male"}, {"Female", "female"}, {"Other", "other"}};
const RadioChoices FORM_CHOICES = {{"Form A", "A"}, {"Form B", "B"}};
const RadioChoices LAYOUT_CHOICES = {{"One question per page", qtext(LAYOUT_PAGED_CODE)},
                                     {"All questions on one page", qtext(LAYOUT_ALL_CODE)}};
const RadioChoices TYPE_CHOICES = {{"Unaided only", qtext(TEST_TYPE_UNAIDED_CODE)},
                                   {"Unaided + Aided", qtext(TEST_TYPE_BOTH_CODE)}};

// What stands right of a label of the patient's details.
enum class FieldKind {
    entry,
    read_only_entry,  // filled by the program
    date_of_birth,    // the entry with the calendar button beside it
    gender_buttons,   // the gender choice, its buttons side by side
};

// One label and its field: the label in `column` (0, or 2 for the right half of the
// card), the field in the next column. Tab reaches the fields in the table's order.
struct DetailRow {
    const char* label;
    int row;
    int column;
    FieldKind kind;
    const char* name;  // of the entry, or the prefix of the buttons' names
    Bound<QString> OrvelApp::*holder;
    int chars;  // an entry's width in average characters of its font
};

const DetailRow DETAIL_ROWS[] = {
    {"First Name:", 2, 0, FieldKind::entry, "first_name_entry", &OrvelApp::var_first_name, 20},
    {"Last Name*:", 2, 2, FieldKind::entry, "last_name_entry", &OrvelApp::var_last_name, 20},
    {"Test Date*:", 3, 0, FieldKind::read_only_entry, "test_date_entry", &OrvelApp::var_date_today,
     20},
    {"Date of Birth:", 3, 2, FieldKind::date_of_birth, "dob_entry", &OrvelApp::var_dob, 12},
    {"Gender:", 4, 0, FieldKind::gender_buttons, "gender", &OrvelApp::var_gender, 0},
    {"Age:", 4, 2, FieldKind::read_only_entry, "age_entry", &OrvelApp::var_age, 10},
    {"Clinician:", 5, 0, FieldKind::entry, "clinician_entry", &OrvelApp::var_clinician, 25},
};

// A group box of one configuration choice, below the details.
struct ChoiceBox {
    const char* caption;
    const char* group;  // prefix of the names
    const RadioChoices& choices;
    Bound<QString> OrvelApp::*holder;
    std::vector<QRadioButton*> OrvelApp::*radios;
    bool stacked;  // the buttons one above the other, or side by side
    int row;
    int column;
    int colspan;
    // Asked before a choice of the user goes ahead, or none.
    bool (OrvelApp::*confirm)(const QString& from, const QString& to) = nullptr;
};

const ChoiceBox CHOICE_BOXES[] = {
    {"Form", "form", FORM_CHOICES, &OrvelApp::var_form, &OrvelApp::form_radios, false, 6, 0, 2,
     &OrvelApp::_confirm_form_change},
    {"Question Layout", "layout", LAYOUT_CHOICES, &OrvelApp::var_layout, &OrvelApp::layout_radios,
     true, 6, 2, 2},
    {"Test Type", "type", TYPE_CHOICES, &OrvelApp::var_test_type, &OrvelApp::type_radios, true, 7,
     0, 4},
};

// Whether the focus leaving the entry is the user leaving it. A context menu takes
// the focus only for a moment; a window of this program that opens over the main
// window (the date picker, a message box) takes it until it closes, and then the
// focus comes back to the entry; closing the main window asks nothing.
bool leaves_entry(const OrvelApp& app, const QFocusEvent& event) {
    if (event.reason() == Qt::PopupFocusReason) return false;
    if (event.reason() == Qt::ActiveWindowFocusReason) {
        const QWidget* active = QApplication::activeWindow();
        if (active != nullptr && active != app.root) return false;
    }
    return !app.root->isHidden();  // a window being closed is already marked hidden
}

// Leaving the date-of-birth entry or pressing Return checks the date; the calendar
// button opens the date picker.
void watch_dob_entry(OrvelApp& app, QPushButton* calendar_button) {
    QLineEdit* entry = app.dob_entry;
    entry->installEventFilter(
        new EventHook(app.lifetime(), [&app, entry](QObject* target, QEvent* event) {
            if (target == entry && event->type() == QEvent::FocusOut &&
                leaves_entry(app, *static_cast<QFocusEvent*>(event))) {
                app._on_dob_changed();
            }
            return false;
        }));
    QObject::connect(entry, &QLineEdit::returnPressed, app.lifetime(),
                     [&app] { app._on_dob_changed(); });
    QObject::connect(calendar_button, &QPushButton::clicked, app.lifetime(),
                     [&app] { app.open_dob_calendar(); });
}

// Builds the page's rows into the card's grid and keeps the order in which Tab
// reaches their fields.
class PatientPageBuilder {
public:
    PatientPageBuilder(OrvelApp& app, const PageCard& page)
        : app_(app), grid_(page.grid), card_(page.card) {}

    void add_row(const DetailRow& row) {
        QLabel* label = add_label(row.label, row.row, row.column);
        QWidget* field = nullptr;
        switch (row.kind) {
            case FieldKind::entry:
            case FieldKind::read_only_entry:
                field = make_entry(label, row);
                break;
            case FieldKind::date_of_birth:
                field = make_dob_field(label, row);
                break;
            case FieldKind::gender_buttons:
                field = make_gender_field(label, row);
                break;
        }
        grid_place(grid_, field, row.row, row.column + 1, pad(5), sticky::West);
    }

    void add_choice_box(const ChoiceBox& choice) {
        auto* box = new QGroupBox(choice.caption);
        box->setObjectName(QString(choice.group) + "_group");
        app_.font_label.apply(box);
        box->setStyle(white_group_box_style());
        QBoxLayout* layout = choice.stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                            : static_cast<QBoxLayout*>(new QHBoxLayout(box));
        layout->setSpacing(0);
        const QMargins margins = choice.stacked ? pad_xy(20, 2) : pad_xy(20, 5);
        ChoiceGate<QString> gate;
        if (choice.confirm != nullptr) {
            gate = [&app = app_, confirm = choice.confirm](const QString& from, const QString& to) {
                return (app.*confirm)(from, to);
            };
        }
        for (QRadioButton* button : make_group(choice.choices, choice.group, app_.*choice.holder,
                                               app_.*choice.radios, gate)) {
            box_place(layout, button, margins, sticky::West);
        }
        grid_place(grid_, box, choice.row, choice.column, pad_xy(20, 10), sticky::West, 1,
                   choice.colspan);
    }

    void add_note(int row) {
        auto* note = new QLabel("* Last name and test date are required fields.");
        note->setObjectName("patient_note");
        app_.font_small.apply(note);
        QPalette palette = note->palette();
        palette.setColor(QPalette::WindowText, QColor("#555555"));
        note->setPalette(palette);
        grid_place(grid_, note, row, 0, pad_xy(20, 10), sticky::West, 1, 4);
    }

    // Tab reaches the fields in the order they were built.
    void chain_focus() const {
        for (std::size_t i = 1; i < focus_order_.size(); ++i) {
            QWidget::setTabOrder(focus_order_[i - 1], focus_order_[i]);
        }
    }

private:
    // A label in column 0 (20 pixels from the card's edge) or column 2 (40 pixels
    // from the column before it), attached east.
    QLabel* add_label(const QString& text, int row, int column) {
        auto* label = new QLabel(text);
        app_.font_label.apply(label);
        grid_place(grid_, label, row, column, pad(column == 0 ? 20 : 40, 5, 5, 5), sticky::East);
        return label;
    }

    // The entry takes its label's text as the name a screen reader speaks; an
    // asterisk marks a required field.
    QLineEdit* make_entry(QLabel* label, const DetailRow& row) {
        auto* entry = new CharWidthEntry(row.chars);
        entry->setObjectName(row.name);
        app_.font_label.apply(entry);
        entry->setReadOnly(row.kind == FieldKind::read_only_entry);
        QString spoken = label->text();
        spoken.chop(1);  // the colon
        if (spoken.endsWith('*')) {
            spoken.chop(1);
            spoken += " (required)";
        }
        entry->setAccessibleName(spoken);
        label->setBuddy(entry);
        bind_line_edit(app_.*row.holder, entry);
        focus_order_.push_back(entry);
        return entry;
    }

    // The date-of-birth entry with the calendar button right of it.
    QWidget* make_dob_field(QLabel* label, const DetailRow& row) {
        auto* frame = new QWidget;
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        app_.dob_entry = make_entry(label, row);
        app_.dob_entry->setAccessibleDescription("Month, day and year, as MM/DD/YYYY");
        line->addWidget(app_.dob_entry);

        auto* button = new QPushButton(qtext("\U0001F4C5"));
        button->setObjectName("dob_calendar_button");
        button->setAccessibleName("Select Date of Birth");
        button->setFlat(true);
        // Opening the picker over a half-typed date is not leaving the entry: the
        // picker starts from the text as it stands (or today), and checks on OK.
        button->setFocusPolicy(Qt::TabFocus);
        // As wide as its symbol and a little space, not as wide as a text button.
        button->setFixedWidth(button->fontMetrics().horizontalAdvance(button->text()) + 12);
        set_background(button, Qt::white);
        QPalette palette = button->palette();
        palette.setColor(QPalette::Button, Qt::white);
        button->setPalette(palette);
        box_place(line, button, pad(3, 0, 0, 0), sticky::West);
        focus_order_.push_back(button);

        watch_dob_entry(app_, button);
        return frame;
    }

    // The buttons form a group named and labelled by the label, as the group
    // boxes below are named by their captions.
    QWidget* make_gender_field(QLabel* label, const DetailRow& row) {
        auto* frame = new QWidget;
        frame->setObjectName(QString(row.name) + "_frame");
        set_accessible_role(frame, QAccessible::Grouping);
        QString spoken = label->text();
        spoken.chop(1);  // the colon
        frame->setAccessibleName(spoken);
        label->setBuddy(frame);
        auto* line = new QHBoxLayout(frame);
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (QRadioButton* button :
             make_group(GENDER_CHOICES, row.name, app_.*row.holder, app_.gender_radios)) {
            box_place(line, button, pad(0, 0, 10, 0), sticky::West);
        }
        return frame;
    }

    // The buttons of one choice group, bound to its holder; `list` holds exactly them.
    const std::vector<QRadioButton*>& make_group(const RadioChoices& choices, const QString& group,
                                                 Bound<QString>& holder,
                                                 std::vector<QRadioButton*>& list,
                                                 ChoiceGate<QString> gate = {}) {
        list.clear();
        std::vector<std::pair<QRadioButton*, QString>> buttons;
        for (const auto& [text, value] : choices) {
            auto* button = new QRadioButton(text);
            button->setObjectName(group + "_" + value);
            // A click chooses without taking keyboard focus, so that choosing does not
            // count as leaving a half-typed date of birth; Tab still reaches the group.
            button->setFocusPolicy(Qt::TabFocus);
            app_.font_label.apply(button);
            focus_order_.push_back(button);
            list.push_back(button);
            buttons.emplace_back(button, value);
        }
        bind_radio_group(holder, buttons, card_, std::move(gate));
        return list;
    }

    OrvelApp& app_;
    QGridLayout* grid_;
    QWidget* card_;
    std::vector<QWidget*> focus_order_;
};

}  // namespace

void OrvelApp::_build_patient_tab() {
    const PageCard page = make_page_card(tab_patient, bg_color);
    page.card->setObjectName("patient_card");
    add_page_header(page.grid, logo_img, 0, 4);
    add_page_title(page.grid, font_title, "Patient Information", "patient_title", 4);

    PatientPageBuilder builder(*this, page);
    for (const DetailRow& row : DETAIL_ROWS) builder.add_row(row);
    for (const ChoiceBox& box : CHOICE_BOXES) builder.add_choice_box(box);
    builder.add_note(8);
    builder.chain_focus();

    page.grid->setColumnStretch(1, 1);
    page.grid->setColumnStretch(3, 1);
    page.grid->setRowStretch(9, 1);  // the content stays at the top of the card
}

bool OrvelApp::_confirm_form_change(const QString& from, const QString& to) {
    // Answers belong to positions: under the other form each stands beside another
    // item. A form not chosen yet has shown no items beside them.
    const ItemTexts& before = form_for_code(utf8(from)).questions;
    const ItemTexts& after = form_for_code(utf8(to)).questions;
    if (from.isEmpty() || &before == &after) return true;
    auto held = [](const Answers& answers) {
        return std::any_of(answers.begin(), answers.end(),
                           [](const std::string& answer) { return !answer.empty(); });
    };
    if (!held(responses_unaided) && !held(responses_aided)) return true;

    const QString form_name = &after == &FORM_A_QUESTIONS ? "Form A" : "Form B";
    constexpr int CHANGE = 0;
    constexpr int CANCEL = 1;
    const int choice = dialogs().question(
        {.title = "Change form",
         .text = "The answers entered so far stay at their positions, so each will stand beside "
                 "a different item of " +
                 form_name + ".",
         .buttons = {"Change Form", "Cancel"},
         .default_button = CANCEL,
         .escape_button = CANCEL});
    return choice == CHANGE;
}

void OrvelApp::_clear_all_radio_groups() {
    var_gender.set("");
    var_form.set("");
    var_layout.set("");
    var_test_type.set("");
    for (const auto* list : {&gender_radios, &form_radios, &layout_radios, &type_radios}) {
        for (QRadioButton* button : *list) {
            if (button->group() != nullptr) uncheck_all(button->group());
        }
    }
}

}  // namespace orvel
