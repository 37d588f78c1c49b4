#include "gui/pages/letter_box.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QStyledItemDelegate>
#include <QWidget>
#include <QtMath>

#include <algorithm>
#include <map>
#include <optional>
#include <string_view>
#include <vector>

#include "core/questionnaire/constants.h"
#include "gui/app/answer_keys.h"
#include "gui/app/qt_text.h"
#include "gui/app/spoken_combo.h"

namespace orvel {
namespace {

// The drop-down list of a letter box shows each letter with its meaning
// ("A  Always (99%)"), the meanings in one column; the box itself and its entries
// hold the letter alone.
class AnswerListDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QString letter = item.text;
        item.text.clear();
        const QWidget* view = item.widget;
        QStyle* style = view != nullptr ? view->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, view);  // the highlight

        const bool selected = (item.state & QStyle::State_Selected) != 0;
        painter->save();
        painter->setFont(item.font);
        painter->setPen(item.palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
        const QRect text = item.rect.adjusted(SIDE_SPACE, 0, -SIDE_SPACE, 0);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignVCenter, letter);
        painter->drawText(text.adjusted(letter_column(item.fontMetrics), 0, 0, 0),
                          Qt::AlignLeft | Qt::AlignVCenter, meaning(index));
        painter->restore();
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const QFontMetrics& metrics = item.fontMetrics;
        return {2 * SIDE_SPACE + letter_column(metrics) + metrics.horizontalAdvance(meaning(index)),
                metrics.height() + 2 * LINE_SPACE};
    }

private:
    static constexpr int SIDE_SPACE = 6;
    static constexpr int LINE_SPACE = 4;

    static QString meaning(const QModelIndex& index) {
        if (index.row() < 0 || index.row() >= ANSWER_STEPS) return {};
        return qtext(OPTION_TEXTS_PAGED[static_cast<std::size_t>(index.row())]);
    }

    // The widest letter and two blanks.
    static int letter_column(const QFontMetrics& metrics) {
        int widest = 0;
        for (std::string_view letter : LETTERS) {
            widest = std::max(widest, metrics.horizontalAdvance(qtext(letter)));
        }
        return widest + metrics.horizontalAdvance("  ");
    }
};

// A read-only combo box for one answer letter, showing and setting `holder`.
//
// QComboBox builds its popup list (nine widgets) on its first font change; with 36
// boxes on the page that made up two thirds of the page's widgets. This box builds
// the list when it first opens and measures itself, four characters wide, until
// then.
//
// The keyboard changes an answer only as the clinician means it: a letter A to G
// answers and moves on to the next box in reading order; Delete or Backspace
// clears the answer; Alt+Down, F4 or Space open the list to pick from. Up and Down
// move to the box above or below; Page Up, Page Down, Home and End scroll the
// page. A plain combo box would step its answer with these six keys, and search
// its list for other letters and digits and pick what it found: here no other key
// changes an answer.
class LetterBox : public QComboBox {
public:
    static constexpr int WIDTH_IN_CHARACTERS = 4;
    static constexpr int FOCUS_FRAME = 2;  // pixels

    LetterBox(NamedFont& font, Bound<QString>& holder, QWidget* parent)
        : QComboBox(parent), font_(font), holder_(&holder) {
        setEditable(false);
        setMinimumContentsLength(WIDTH_IN_CHARACTERS);
    }

    // Where focus goes once a letter is typed here; none after the last box.
    void set_next(QWidget* next) { next_ = next; }
    // The boxes of the same column in the rows above and below; none at the ends.
    void set_above(QWidget* above) { above_ = above; }
    void set_below(QWidget* below) { below_ = below; }

    void showPopup() override {
        QAbstractItemView* list = view();
        if (!list_ready_) {
            font_.apply(list);
            list->setItemDelegate(new AnswerListDelegate(list));
            list_ready_ = true;
        }
        // As wide as the longest line, at the font of the moment.
        list->setMinimumWidth(list->sizeHintForColumn(0) + 2 * list->frameWidth());
        QComboBox::showPopup();
    }

    QSize sizeHint() const override {
        const QFontMetrics metrics = fontMetrics();
        int width = WIDTH_IN_CHARACTERS * metrics.horizontalAdvance(QLatin1Char('X'));
        if (!placeholderText().isEmpty()) {
            width = std::max(width, metrics.boundingRect(placeholderText()).width());
        }
        const QSize text(width, std::max(qCeil(QFontMetricsF(metrics).height()), 14) + 2);
        QStyleOptionComboBox option;
        initStyleOption(&option);
        return style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, this);
    }
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    // The box with the keyboard focus shows it plainly, however the focus came
    // there (the style's own mark is faint, and shows only after Tab).
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        if (!hasFocus()) return;
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(palette().color(QPalette::Highlight), FOCUS_FRAME));
        painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 2, 2);
    }

    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::FontChange && findChild<QAbstractItemView*>() == nullptr) {
            QWidget::changeEvent(event);  // no list yet to follow the font
            updateGeometry();
            return;
        }
        QComboBox::changeEvent(event);
    }

    void keyPressEvent(QKeyEvent* event) override {
        const bool plain = is_plain_key(*event) && holder_;
        const int key = event->key();
        const Qt::KeyboardModifiers modifiers =
            event->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier);
        if (const std::optional<std::size_t> answer = answer_position(*event); answer && holder_) {
            holder_->set(qtext(LETTERS[*answer]));
            if (next_) next_->setFocus(Qt::TabFocusReason);
        } else if (plain && (key == Qt::Key_Delete || key == Qt::Key_Backspace)) {
            holder_->set(QString());
        } else if (opens_list(key, modifiers)) {
            showPopup();
        } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
            QWidget* neighbour = key == Qt::Key_Up ? above_.data() : below_.data();
            if (neighbour != nullptr && modifiers == Qt::NoModifier) {
                neighbour->setFocus(Qt::OtherFocusReason);
            }
        } else if (!scroll_page(key)) {
            // No other key reaches the combo box: it would step or search its answer.
            event->ignore();
            return;
        }
        event->accept();
    }

private:
    // Qt's keys for opening a combo box's list.
    static bool opens_list(int key, Qt::KeyboardModifiers modifiers) {
        if (key == Qt::Key_Down) return modifiers == Qt::AltModifier;
        return (key == Qt::Key_F4 || key == Qt::Key_Space) && modifiers == Qt::NoModifier;
    }

    // Page Up and Page Down scroll the page by its visible height, Home and End to
    // its top and its bottom; the focus stays. Whether the key was one of them.
    bool scroll_page(int key) {
        QAbstractSlider::SliderAction action = QAbstractSlider::SliderNoAction;
        if (key == Qt::Key_PageUp) action = QAbstractSlider::SliderPageStepSub;
        if (key == Qt::Key_PageDown) action = QAbstractSlider::SliderPageStepAdd;
        if (key == Qt::Key_Home) action = QAbstractSlider::SliderToMinimum;
        if (key == Qt::Key_End) action = QAbstractSlider::SliderToMaximum;
        if (action == QAbstractSlider::SliderNoAction) return false;
        QWidget* area = parentWidget();
        while (area != nullptr && qobject_cast<QScrollArea*>(area) == nullptr) {
            area = area->parentWidget();
        }
        if (area != nullptr)
            static_cast<QScrollArea*>(area)->verticalScrollBar()->triggerAction(action);
        return true;
    }

    NamedFont& font_;
    QPointer<Bound<QString>> holder_;
    QPointer<QWidget> next_;
    QPointer<QWidget> above_;
    QPointer<QWidget> below_;
    bool list_ready_ = false;
};

}  // namespace

QComboBox* build_letter_box(Bound<QString>& holder, const QString& name,
                            const QString& accessible_name, NamedFont& font, QWidget* parent) {
    auto* box = new LetterBox(font, holder, parent);
    box->setObjectName(name);
    box->setProperty(SPOKEN_EMPTY_VALUE, "No answer");
    box->setAccessibleName(accessible_name);
    // The entries go in at once: each insertion of a row tells the box, which
    // works out its current entry again, and a page has dozens of boxes. Their
    // texts are made once.
    struct EntryTexts {
        QString letter;
        QString spoken;
    };
    static const std::vector<EntryTexts> texts = [] {
        std::vector<EntryTexts> made;
        for (const auto& [letter, meaning] : OPTION_TEXTS_TABLE) {
            made.push_back({qtext(letter), qtext(letter) + ", " + qtext(meaning)});
        }
        return made;
    }();
    QList<QStandardItem*> rows;
    rows.reserve(static_cast<qsizetype>(texts.size()));
    for (const EntryTexts& text : texts) {
        auto* entry = new QStandardItem(text.letter);
        entry->setData(text.spoken, SPOKEN_TEXT_ROLE);
        rows.append(entry);
    }
    auto* entries = static_cast<QStandardItemModel*>(box->model());  // a combo box's own model
    entries->invisibleRootItem()->appendRows(rows);
    font.apply(box);
    bind_combo(holder, box);
    return box;
}

void chain_letter_boxes(QWidget* body) {
    LetterBox* previous = nullptr;
    std::map<QString, LetterBox*> last_in_column;  // by the column's name
    for (QComboBox* box : body->findChildren<QComboBox*>()) {
        auto* letter_box = dynamic_cast<LetterBox*>(box);
        if (letter_box == nullptr) continue;
        if (previous != nullptr) previous->set_next(letter_box);
        previous = letter_box;
        LetterBox*& above = last_in_column[box->objectName().section('_', 0, 0)];
        if (above != nullptr) {
            above->set_below(letter_box);
            letter_box->set_above(above);
        }
        above = letter_box;
    }
}

}  // namespace orvel
