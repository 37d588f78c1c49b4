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
#include <QStyleFactory>
#include <QStyleOptionFrame>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>
#include <vector>

#include "core/questionnaire/choices.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"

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
    static QStyle* style =
        new WhiteGroupBoxStyle(QStyleFactory::create(QApplication::style()->name()));
    return style;
}

using RadioChoices = std::vector<std::pair<QString, QString>>;  // text, value

const RadioChoices GENDER_CHOICES = {{"Male", "male"}, {"Female", "female"}, {"Other", "other"}};
const RadioChoices FORM_CHOICES = {{"Form A", "A"}, {"Form B", "B"}};
const RadioChoices LAYOUT_CHOICES = {{"One question per page", qtext(LAYOUT_PAGED_CODE)},
                                     {"All questions on one page", qtext(LAYOUT_ALL_CODE)}};
const RadioChoices TYPE_CHOICES = {{"Unaided only", qtext(TEST_TYPE_UNAIDED_CODE)},
                                   {"Unaided + Aided", qtext(TEST_TYPE_BOTH_CODE)}};

}  // namespace

void OrvelApp::_build_patient_tab() {
    const PageCard page = make_page_card(tab_patient, bg_color);
    page.card->setObjectName("patient_card");
    QGridLayout* grid = page.grid;
    QWidget* card = page.card;
    std::vector<QWidget*> focus_order;

    add_page_header(grid, logo_img, 0, 4);

    add_page_title(grid, font_title, "Patient Information", "patient_title", 4);

    // A label in column 0 (20 pixels from the card's edge) or column 2 (40 pixels
    // from the column before it), attached east.
    auto add_label = [&](const QString& text, int row, int column) {
        auto* label = new QLabel(text);
        font_label.apply(label);
        grid_place(grid, label, row, column, pad(column == 0 ? 20 : 40, 5, 5, 5), sticky::East);
        return label;
    };
    // The entry takes its label's text as the name a screen reader speaks; an
    // asterisk marks a required field.
    auto make_entry = [&](QLabel* label, const QString& name, Bound<QString>& holder, int chars,
                          bool read_only) {
        auto* entry = new CharWidthEntry(chars);
        entry->setObjectName(name);
        font_label.apply(entry);
        entry->setReadOnly(read_only);
        QString spoken = label->text();
        spoken.chop(1);  // the colon
        if (spoken.endsWith('*')) {
            spoken.chop(1);
            spoken += " (required)";
        }
        entry->setAccessibleName(spoken);
        label->setBuddy(entry);
        bind_line_edit(holder, entry);
        focus_order.push_back(entry);
        return entry;
    };
    auto add_entry = [&](QLabel* label, const QString& name, Bound<QString>& holder, int row,
                         int column, int chars, bool read_only = false) {
        QLineEdit* entry = make_entry(label, name, holder, chars, read_only);
        grid_place(grid, entry, row, column, pad(5), sticky::West);
        return entry;
    };
    auto make_radio = [&](const QString& text, const QString& value, const QString& group) {
        auto* button = new QRadioButton(text);
        button->setObjectName(group + "_" + value);
        // A click chooses without taking keyboard focus, so that choosing does not
        // count as leaving a half-typed date of birth; Tab still reaches the group.
        button->setFocusPolicy(Qt::TabFocus);
        font_label.apply(button);
        focus_order.push_back(button);
        return button;
    };
    // The buttons of one choice group, bound to its holder; `list` holds exactly them.
    auto make_group = [&](const RadioChoices& choices, const QString& group, Bound<QString>& holder,
                          std::vector<QRadioButton*>& list) {
        list.clear();
        std::vector<std::pair<QRadioButton*, QString>> buttons;
        for (const auto& [text, value] : choices) {
            QRadioButton* button = make_radio(text, value, group);
            list.push_back(button);
            buttons.emplace_back(button, value);
        }
        bind_radio_group(holder, buttons, card);
        return list;
    };
    // A group box with its buttons side by side or one above the other.
    auto add_group_box = [&](const QString& caption, const RadioChoices& choices,
                             const QString& group, Bound<QString>& holder,
                             std::vector<QRadioButton*>& list, bool stacked, int row, int column,
                             int colspan) {
        auto* box = new QGroupBox(caption);
        box->setObjectName(group + "_group");
        font_label.apply(box);
        box->setStyle(white_group_box_style());
        QBoxLayout* layout = stacked ? static_cast<QBoxLayout*>(new QVBoxLayout(box))
                                     : static_cast<QBoxLayout*>(new QHBoxLayout(box));
        layout->setSpacing(0);
        for (QRadioButton* button : make_group(choices, group, holder, list)) {
            box_place(layout, button, stacked ? pad_xy(20, 2) : pad_xy(20, 5), sticky::West);
        }
        grid_place(grid, box, row, column, pad_xy(20, 10), sticky::West, 1, colspan);
    };

    QLabel* label = add_label("First Name:", 2, 0);
    add_entry(label, "first_name_entry", var_first_name, 2, 1, 20);
    label = add_label("Last Name*:", 2, 2);
    add_entry(label, "last_name_entry", var_last_name, 2, 3, 20);

    label = add_label("Test Date*:", 3, 0);
    add_entry(label, "test_date_entry", var_date_today, 3, 1, 20, /*read_only=*/true);
    label = add_label("Date of Birth:", 3, 2);
    auto* dob_frame = new QWidget;
    auto* dob_row = new QHBoxLayout(dob_frame);
    dob_row->setContentsMargins(0, 0, 0, 0);
    dob_row->setSpacing(0);
    dob_entry = make_entry(label, "dob_entry", var_dob, 12, false);
    dob_entry->setAccessibleDescription("Month, day and year, as MM/DD/YYYY");
    dob_row->addWidget(dob_entry);
    auto* calendar_button = new QPushButton(qtext("\U0001F4C5"));
    calendar_button->setObjectName("dob_calendar_button");
    calendar_button->setAccessibleName("Select Date of Birth");
    calendar_button->setFlat(true);
    // Opening the picker over a half-typed date is not leaving the entry: the
    // picker starts from the text as it stands (or today), and checks on OK.
    calendar_button->setFocusPolicy(Qt::TabFocus);
    // As wide as its symbol and a little space, not as wide as a text button.
    calendar_button->setFixedWidth(
        calendar_button->fontMetrics().horizontalAdvance(calendar_button->text()) + 12);
    set_background(calendar_button, Qt::white);
    {
        QPalette palette = calendar_button->palette();
        palette.setColor(QPalette::Button, Qt::white);
        calendar_button->setPalette(palette);
    }
    box_place(dob_row, calendar_button, pad(3, 0, 0, 0), sticky::West);
    focus_order.push_back(calendar_button);
    grid_place(grid, dob_frame, 3, 3, pad(5), sticky::West);

    label = add_label("Gender:", 4, 0);
    auto* gender_frame = new QWidget;
    gender_frame->setObjectName("gender_frame");
    auto* gender_row = new QHBoxLayout(gender_frame);
    gender_row->setContentsMargins(0, 0, 0, 0);
    gender_row->setSpacing(0);
    for (QRadioButton* button : make_group(GENDER_CHOICES, "gender", var_gender, gender_radios)) {
        box_place(gender_row, button, pad(0, 0, 10, 0), sticky::West);
    }
    grid_place(grid, gender_frame, 4, 1, pad(5), sticky::West);
    label = add_label("Age:", 4, 2);
    add_entry(label, "age_entry", var_age, 4, 3, 10, /*read_only=*/true);

    label = add_label("Clinician:", 5, 0);
    add_entry(label, "clinician_entry", var_clinician, 5, 1, 25);

    add_group_box("Form", FORM_CHOICES, "form", var_form, form_radios, false, 6, 0, 2);
    add_group_box("Question Layout", LAYOUT_CHOICES, "layout", var_layout, layout_radios, true, 6,
                  2, 2);
    add_group_box("Test Type", TYPE_CHOICES, "type", var_test_type, type_radios, true, 7, 0, 4);

    auto* note = new QLabel("* Last name and test date are required fields.");
    note->setObjectName("patient_note");
    font_small.apply(note);
    QPalette note_palette = note->palette();
    note_palette.setColor(QPalette::WindowText, QColor("#555555"));
    note->setPalette(note_palette);
    grid_place(grid, note, 8, 0, pad_xy(20, 10), sticky::West, 1, 4);

    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    grid->setRowStretch(9, 1);  // the content stays at the top of the card

    for (std::size_t i = 1; i < focus_order.size(); ++i) {
        QWidget::setTabOrder(focus_order[i - 1], focus_order[i]);
    }

    // Leaving the entry or pressing Return checks the date of birth. A context menu
    // opened on the entry takes focus only for a moment and checks nothing, and
    // closing the main window asks nothing.
    dob_entry->installEventFilter(new EventHook(lifetime(), [this](QObject* target, QEvent* event) {
        if (target == dob_entry && event->type() == QEvent::FocusOut &&
            static_cast<QFocusEvent*>(event)->reason() != Qt::PopupFocusReason &&
            !root->isHidden()) {  // a window being closed is already marked hidden
            _on_dob_changed();
        }
        return false;
    }));
    QObject::connect(dob_entry, &QLineEdit::returnPressed, lifetime(),
                     [this] { _on_dob_changed(); });
    QObject::connect(calendar_button, &QPushButton::clicked, lifetime(),
                     [this] { open_dob_calendar(); });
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
