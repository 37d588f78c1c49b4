// The all-items page: every item of the current form on one scrolling page. Its
// letter boxes are in letter_box.cpp, its wheel in wheel_scroll.cpp.
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWidget>

#include <algorithm>
#include <memory>

#include "core/questionnaire/constants.h"
#include "gui/app/event_hook.h"
#include "gui/app/layout_helpers.h"
#include "gui/app/orvel_app.h"
#include "gui/app/page_card.h"
#include "gui/app/qt_text.h"
#include "gui/app/wrap_label.h"
#include "gui/pages/letter_box.h"
#include "gui/pages/wheel_scroll.h"

namespace orvel {
namespace {

constexpr int ITEM_WRAP_FLOOR = 650;
constexpr int ITEM_LEAST_WIDTH = 300;  // an item column narrower than this scrolls sideways
constexpr const char* FULL_WIDTH_PROPERTY = "orvelFullWidth";
constexpr int ROW_SPACE = 18;       // above and below each row of the list
constexpr int BOX_SPACE_LEFT = 20;  // beside each letter box in its row
constexpr int BOX_SPACE_RIGHT = 10;

// A label of one line (the title, the legend, the headings): it keeps the lines it
// laid out its text in, as the item labels do, where Qt's label lays the text out
// again on every paint.
QLabel* label_in(NamedFont& font, const QString& text, QWidget* parent) {
    auto* label = new WrapLabel(text, 0, parent);
    font.apply(label);
    return label;
}

// Item labels wrap at 70% of the window's width, never below the floor.
int item_wrap_length(const QWidget* window) {
    return std::max(ITEM_WRAP_FLOOR, window->width() * 7 / 10);
}

// The text of the item label of item `index`: its number, a full stop and the item.
QString item_text(const ItemTexts& questions, std::size_t index) {
    return QString::number(index + 1) + ". " + qtext(questions[index]);
}

// An item label wraps at `wrap_length`, and its column is as wide (or as
// fit_item_column leaves it), so that the letter boxes of all rows stand in one
// column.
void set_item_wrap(WrapLabel* label, int wrap_length) {
    label->set_wrap_length(wrap_length);
    label->set_width_limit(0);
    label->setMinimumWidth(wrap_length);
    label->setProperty(FULL_WIDTH_PROPERTY, wrap_length);
}

// The parts of the all-items page that the next entry to the Items tab updates,
// so that it shows the page again instead of building it anew, for as long as the
// test type asks for the same columns. A child of the page, so that it goes with
// it.
class AllItemsPageParts : public QObject {
public:
    AllItemsPageParts(QWidget* page, bool both_columns, int wrap)
        : QObject(page), both(both_columns), wrap_length(wrap) {}

    const bool both;  // the aided column is shown
    int wrap_length;  // of the item labels
    QScrollArea* canvas = nullptr;
    std::vector<WrapLabel*> labels;  // in item order
    WheelUnits wheel;                // what the wheel rule carries over between turns
};

// The layouts and widgets of a row of the list body that the column fitting
// measures: the box around the row, the row, the box of its label (which alone
// fills the row's first grid column) and the label; null from where the body's
// item is not such a row.
struct RowParts {
    QLayout* row_box = nullptr;  // the row and the space around it
    QWidget* row = nullptr;
    QLayout* label_box = nullptr;
    QWidget* label = nullptr;
};

RowParts row_parts(QLayoutItem* item) {
    QLayout* row_box = item->layout();
    QWidget* row =
        row_box != nullptr && row_box->count() == 1 ? row_box->itemAt(0)->widget() : nullptr;
    auto* grid = row != nullptr ? qobject_cast<QGridLayout*>(row->layout()) : nullptr;
    QLayoutItem* label_cell = grid != nullptr ? grid->itemAtPosition(0, 0) : nullptr;
    QLayout* label_box = label_cell != nullptr ? label_cell->layout() : nullptr;
    QWidget* label =
        label_box != nullptr && label_box->count() == 1 ? label_box->itemAt(0)->widget() : nullptr;
    return {row_box, row, label_box, label};
}

// The width of the list body beside its item labels: of the widest row without
// its label, with the spaces around both. Measured from each row's own layout, as
// its width without the box of its label, and not through the body's layout or the
// label: the body's layout keeps a row's size from before the row was last laid
// out, and the row's layout keeps its label's from before, each until its own
// layout request is delivered. Fitted through them, the column took three widths,
// each with a layout pass of all rows, to settle where it settles at once from this.
int width_beside_labels(QWidget* body) {
    int widest = 0;
    QLayout* rows = body->layout();
    for (int i = 0; i < rows->count(); ++i) {
        const RowParts row = row_parts(rows->itemAt(i));
        if (row.label_box == nullptr) continue;
        const QMargins around_row = row.row_box->contentsMargins();
        const QMargins around_label = row.label_box->contentsMargins();
        widest = std::max(widest, around_row.left() + row.row->sizeHint().width() -
                                      row.label_box->sizeHint().width() + around_label.left() +
                                      around_label.right() + around_row.right());
    }
    return widest;
}

// The width that a layout gives an item of `widget`, from the widget's own sizes.
int item_width(const QWidget* widget) {
    return widget->sizeHint()
        .expandedTo(widget->minimumSizeHint())
        .boundedTo(widget->maximumSize())
        .expandedTo(widget->minimumSize())
        .width();
}

// Whether the body's layout, or a row's, still has a size from before its row or
// label changed: the row's layout request, and then the body's, are still to
// come.
bool body_lags_its_rows(QWidget* body) {
    QLayout* rows = body->layout();
    for (int i = 0; i < rows->count(); ++i) {
        const RowParts row = row_parts(rows->itemAt(i));
        if (row.label == nullptr) continue;
        const QMargins around_row = row.row_box->contentsMargins();
        const QMargins around_label = row.label_box->contentsMargins();
        if (row.label_box->sizeHint().width() !=
                around_label.left() + item_width(row.label) + around_label.right() ||
            row.row_box->sizeHint().width() !=
                around_row.left() + item_width(row.row) + around_row.right()) {
            return true;
        }
    }
    return false;
}

// Gives every item label of the list body the same width: its wrap length, or less
// where the view is narrower than the rows need, down to a readable least width.
// Then the body takes its natural size.
void fit_item_column(QWidget* body, int view_width) {
    const QList<WrapLabel*> labels = body->findChildren<WrapLabel*>();
    if (!labels.isEmpty() && view_width > 0) {
        const int current = labels.front()->minimumWidth();
        const int full = labels.front()->property(FULL_WIDTH_PROPERTY).toInt();
        const int rest = width_beside_labels(body);
        const int width = std::clamp(view_width - rest, std::min(ITEM_LEAST_WIDTH, full), full);
        if (width != current) {
            for (WrapLabel* label : labels) {
                label->set_width_limit(width);
                label->setMinimumWidth(width);
            }
            // The rows and then the body are laid out now, so that the body takes its
            // new size at once: left to the posted layout requests, it would follow
            // only after the next paint, and be painted again.
            lay_out_now();
        } else if (body_lags_its_rows(body)) {
            return;
        }
    }
    body->resize(body->sizeHint());
}

// The page title at the left and the legend of the seven answers at the right.
QWidget* build_title_row(NamedFont& title_font, NamedFont& font, QWidget* parent) {
    auto* title_row = new QWidget(parent);
    auto* line = new QHBoxLayout(title_row);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(0);
    QLabel* title = label_in(title_font, "ORVEL Items", title_row);
    title->setObjectName("items_title");
    box_place(line, title, pad(20, 0, 20, 0), sticky::West);
    line->addStretch(1);

    QFrame* legend = make_bordered_frame(title_row);
    legend->setObjectName("legend_box");
    auto* legend_grid = new QGridLayout(legend);
    legend_grid->setContentsMargins(0, 0, 0, 0);
    legend_grid->setSpacing(0);
    for (int row = 0; row < ANSWER_STEPS; ++row) {
        const auto& [letter, text] = OPTION_TEXTS_TABLE[static_cast<std::size_t>(row)];
        grid_place(legend_grid, label_in(font, qtext(letter), legend), row, 0, pad_xy(6, 1),
                   sticky::West);
        grid_place(legend_grid, label_in(font, qtext(text), legend), row, 1, pad_xy(6, 1),
                   sticky::West);
    }
    box_place(line, legend, pad(20, 0, 20, 0), sticky::East);
    return title_row;
}

// The column headings above the list; "Aided" only for both columns. They are
// placed by line_up_headings, over the columns of the rows.
QWidget* build_headings(NamedFont& font, bool both, QWidget* parent) {
    auto* headings = new QWidget(parent);
    headings->setObjectName("column_headings");
    auto add = [&](const char* name, const QString& text) {
        QLabel* label = label_in(font, text, headings);
        label->setObjectName(name);
    };
    add("heading_item", "Item");
    add("heading_unaided", "Unaided (A–G)");
    if (both) add("heading_aided", "Aided (A–G)");
    return headings;
}

// The headings stand over their columns: each heading's left edge at the left edge
// of its column's widget in the first row (the item label, the letter boxes),
// wherever the rows are laid out or scrolled sideways. Each letter column of
// every row is at least as wide as its heading, so that headings never overlap.
class HeadingsLineUp {
public:
    HeadingsLineUp(QWidget* headings, QWidget* body) : headings_(headings), body_(body) {
        for (const char* column : {"item", "unaided", "aided"}) {
            auto* heading = headings->findChild<QLabel*>(QString("heading_") + column);
            if (heading == nullptr) continue;
            const QString first =
                QString(column) == "item" ? "item_label_0" : QString(column) + "_letter_0";
            columns_.push_back({heading, body->findChild<QWidget*>(first)});
        }
    }

    // The widgets whose events can call for a new line-up.
    QList<QWidget*> watched() const {
        QList<QWidget*> widgets{headings_, body_};
        for (const Column& column : columns_) {
            if (column.first) widgets << column.first;
        }
        return widgets;
    }

    // A heading's size changes with its font (the headings then ask for a new
    // layout, or are shown again after a rescale while hidden); the rows move when
    // they are scrolled or laid out anew.
    bool calls_for_line_up(const QObject* target, const QEvent* event) const {
        if (target == headings_) {
            return event->type() == QEvent::LayoutRequest || event->type() == QEvent::Show;
        }
        return event->type() == QEvent::Move;
    }

    void line_up() {
        int height = 0;
        for (const Column& column : columns_) {
            column.heading->resize(column.heading->sizeHint());
            height = std::max(height, column.heading->height());
        }
        if (headings_->minimumHeight() != height) headings_->setFixedHeight(height);
        widen_letter_columns();
        QWidget* window = headings_->window();
        const int origin = headings_->mapTo(window, QPoint()).x();
        for (const Column& column : columns_) {
            if (!column.first) continue;
            column.heading->move(column.first->mapTo(window, QPoint()).x() - origin, 0);
        }
    }

private:
    struct Column {
        QLabel* heading;
        QPointer<QWidget> first;  // the column's widget in the first row
    };

    // Grid column 1 of a row holds the unaided box, column 2 the aided one, each
    // with its space on either side.
    void widen_letter_columns() {
        for (std::size_t place = 1; place < columns_.size(); ++place) {
            const int width = BOX_SPACE_LEFT + columns_[place].heading->width() + BOX_SPACE_RIGHT;
            for (QObject* child : body_->children()) {
                auto* row = qobject_cast<QFrame*>(child);
                auto* grid = row != nullptr ? qobject_cast<QGridLayout*>(row->layout()) : nullptr;
                const int column = static_cast<int>(place);
                if (grid != nullptr && grid->columnMinimumWidth(column) != width) {
                    grid->setColumnMinimumWidth(column, width);
                }
            }
        }
    }

    QWidget* headings_;
    QWidget* body_;
    std::vector<Column> columns_;
};

void line_up_headings(QWidget* headings, QWidget* body) {
    auto line_up = std::make_shared<HeadingsLineUp>(headings, body);
    auto* rule = new EventHook(headings, [line_up](QObject* target, QEvent* event) {
        if (line_up->calls_for_line_up(target, event)) line_up->line_up();
        return false;
    });
    for (QWidget* widget : line_up->watched()) widget->installEventFilter(rule);
    line_up->line_up();
}

// The scroll area of the list, its vertical scroll bar always shown.
QScrollArea* build_canvas(QWidget* parent) {
    auto* canvas = new QScrollArea(parent);
    canvas->setObjectName("all_items_canvas");
    canvas->setFrameShape(QFrame::NoFrame);
    canvas->setWidgetResizable(false);
    canvas->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    canvas->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    canvas->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Not a stop of its own in the tab order: Tab goes from the tab strip to item 1.
    canvas->setFocusPolicy(Qt::NoFocus);
    set_background(canvas->viewport(), Qt::white);
    return canvas;
}

// The white widget that holds the rows, one below the other.
QWidget* build_list_body(QWidget* parent) {
    auto* body = new QWidget(parent);
    body->setObjectName("all_items_body");
    set_background(body, Qt::white);
    auto* rows = new QVBoxLayout(body);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    return body;
}

// The body keeps its natural size (a rescale of the fonts changes it); the scroll
// area then follows its extent. The item column gives up width where the view is
// too narrow for the letter boxes, so that no answer is cut off.
//
// A view not shown has no width of its own yet (a page just built has the width Qt
// gives every new widget, and is laid out only as it is shown): the column is
// fitted when the view is shown, at its width then. Fitted to the width of a page
// just built, the rows were laid out at the least width and then again at the
// view's.
void keep_body_fitted(QScrollArea* canvas, QWidget* body) {
    QPointer<QWidget> view = canvas->viewport();
    auto on_body_configure = [body, view] {
        if (!view) return;
        if (view->isVisible()) {
            fit_item_column(body, view->width());
        } else {
            body->resize(body->sizeHint());
        }
    };
    auto* size_rule =
        new EventHook(body, [body, view, on_body_configure](QObject* target, QEvent* event) {
            if ((target == body && event->type() == QEvent::LayoutRequest) ||
                (target == view &&
                 (event->type() == QEvent::Resize || event->type() == QEvent::Show))) {
                on_body_configure();
            }
            return false;
        });
    body->installEventFilter(size_rule);
    view->installEventFilter(size_rule);
    on_body_configure();
}

// The focused letter box stays in view, whether Tab, a typed letter or a click
// brought the focus there: its row stands whole in view where it fits, with the
// space around it, and the box is scrolled into view sideways. The focus going
// nowhere, as it does while the page is destroyed, touches nothing.
void keep_focus_in_view(QScrollArea* canvas) {
    QObject::connect(qApp, &QApplication::focusChanged, canvas, [canvas](QWidget*, QWidget* now) {
        if (now == nullptr) return;
        QWidget* body = canvas->widget();
        if (body == nullptr || !body->isAncestorOf(now)) return;
        QWidget* row = now;
        while (row->parentWidget() != body) row = row->parentWidget();
        const int top = row->y() - ROW_SPACE;
        const int bottom = row->y() + row->height() + ROW_SPACE;
        QScrollBar* bar = canvas->verticalScrollBar();
        int value = bar->value();
        value = std::max(value, bottom - canvas->viewport()->height());
        value = std::min(value, top);
        bar->setValue(value);
        canvas->ensureWidgetVisible(now, 20, 0);
    });
}

}  // namespace

void OrvelApp::show_items_all() {
    mode = Layout::all;
    const bool both = test_type == TestType::both;

    // Each widget is made in its parent, from the tab down: a widget made on its own
    // and placed later works out its palette and font again, with all its children,
    // each time it moves to a parent whose colours differ.
    const PageCard page = make_inset_card(bg_color, 20, tab_items);
    auto* parts = new AllItemsPageParts(page.outer, both, item_wrap_length(root));
    QGridLayout* grid = page.grid;
    grid->setColumnStretch(0, 1);
    grid->setRowStretch(3, 1);
    add_page_header(grid, logo_img, 0, 1);
    grid_place(grid, build_title_row(font_title, font_label, page.card), 1, 0, pad(0, 5, 0, 5),
               sticky::EastWest);
    QWidget* headings = build_headings(font_label, both, page.card);
    grid_place(grid, headings, 2, 0, pad(0, 5, 0, 5), sticky::EastWest);
    QScrollArea* canvas = build_canvas(page.card);
    grid_place(grid, canvas, 3, 0, pad(0, 0, 0, 10));
    parts->canvas = canvas;
    all_items_parts_ = parts;

    QWidget* body = build_list_body(canvas->viewport());
    all_unaided_vars.clear();
    all_aided_vars.clear();
    for (std::size_t i = 0; i < current_questions.size(); ++i) {
        parts->labels.push_back(_build_all_items_row(body, i, parts->wrap_length, both));
    }
    chain_letter_boxes(body);
    canvas->setWidget(body);  // at its natural size, which the size rule keeps
    line_up_headings(headings, body);
    keep_body_fitted(canvas, body);
    keep_focus_in_view(canvas);
    scroll_by_wheel(page.outer, canvas, root, parts->wheel);

    tab_items->layout()->addWidget(page.outer);
}

bool OrvelApp::_reuse_built_items_all() {
    auto* parts = dynamic_cast<AllItemsPageParts*>(all_items_parts_.data());
    if (parts == nullptr || parts->both != (test_type == TestType::both) ||
        parts->labels.size() != current_questions.size()) {
        return false;
    }
    mode = Layout::all;

    // As a page built now: the wrap length of the window's width, the current
    // form's texts, the arrays' answers, scrolled to the top, and no box holding the
    // keyboard focus (switching to the tab hands it the box it had last).
    const int wrap_length = item_wrap_length(root);
    if (parts->wrap_length != wrap_length) {
        parts->wrap_length = wrap_length;
        for (WrapLabel* label : parts->labels) set_item_wrap(label, wrap_length);
    }
    for (std::size_t i = 0; i < parts->labels.size(); ++i) {
        parts->labels[i]->setText(item_text(current_questions, i));
        for (QComboBox* box : parts->labels[i]->parentWidget()->findChildren<QComboBox*>()) {
            box->setAccessibleDescription(qtext(current_questions[i]));
        }
    }
    auto show_answers = [](const std::vector<std::unique_ptr<Bound<QString>>>& holders,
                           const Answers& answers) {
        for (std::size_t i = 0; i < holders.size(); ++i) {
            const QString answer = qtext(_answer_at(answers, i));
            if (holders[i]->get() != answer) holders[i]->set(answer);
        }
    };
    show_answers(all_unaided_vars, responses_unaided);
    if (parts->both) show_answers(all_aided_vars, responses_aided);

    if (QWidget* focus = QApplication::focusWidget();
        focus != nullptr && parts->canvas->isAncestorOf(focus)) {
        focus->clearFocus();
    }
    parts->canvas->verticalScrollBar()->setValue(0);
    parts->canvas->horizontalScrollBar()->setValue(0);
    parts->wheel.reset();
    return true;
}

WrapLabel* OrvelApp::_build_all_items_row(QWidget* body, std::size_t index, int wrap_length,
                                          bool both) {
    QFrame* row = make_bordered_frame(body);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    grid->setColumnStretch(0, 5);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 1);

    const QString number = QString::number(index + 1);
    auto* label = new WrapLabel(item_text(current_questions, index), 0, row);
    label->setObjectName(QString("item_label_%1").arg(index));
    set_item_wrap(label, wrap_length);
    label->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    font_label.apply(label);
    grid_place(grid, label, 0, 0, pad(8, 6, 10, 8), sticky::West);

    // A letter box in grid column `place` whose holder starts at the item's entry of
    // the answer array of `column`; a letter picked is stored at once.
    auto add_letter_box = [&](AnswerColumn column, const QString& column_name, int place) {
        const Answers& answers =
            column == AnswerColumn::unaided ? responses_unaided : responses_aided;
        auto holder = std::make_unique<Bound<QString>>(qtext(_answer_at(answers, index)));
        QComboBox* box =
            build_letter_box(*holder, QString("%1_letter_%2").arg(column_name).arg(index),
                             "Item " + number + ", " + column_name + " answer", font_label, row);
        box->setAccessibleDescription(qtext(current_questions[index]));
        holder->follow(box, [this, column, index](const QString& letter) {
            _store_answer(column, index, utf8(letter));
        });
        grid_place(grid, box, 0, place, pad(BOX_SPACE_LEFT, 6, BOX_SPACE_RIGHT, 6), sticky::West);
        return holder;
    };
    all_unaided_vars.push_back(add_letter_box(AnswerColumn::unaided, "unaided", 1));
    all_aided_vars.push_back(both ? add_letter_box(AnswerColumn::aided, "aided", 2)
                                  : std::make_unique<Bound<QString>>(QString()));

    box_place(qobject_cast<QBoxLayout*>(body->layout()), row, pad(20, ROW_SPACE, 20, ROW_SPACE),
              sticky::EastWest);
    return label;
}

// Every letter picked is already stored; the copy writes the same answers again.
// It goes by the columns the page shows, so that a page without an aided column
// never writes the aided array.
void OrvelApp::_copy_all_page_answers_to_arrays() {
    auto* parts = dynamic_cast<AllItemsPageParts*>(all_items_parts_.data());
    if (parts == nullptr) return;  // no all-items page is built
    for (std::size_t i = 0; i < all_unaided_vars.size(); ++i) {
        _store_answer(AnswerColumn::unaided, i, utf8(all_unaided_vars[i]->get()));
    }
    if (parts->both) {
        for (std::size_t i = 0; i < all_aided_vars.size(); ++i) {
            _store_answer(AnswerColumn::aided, i, utf8(all_aided_vars[i]->get()));
        }
    }
}

}  // namespace orvel
