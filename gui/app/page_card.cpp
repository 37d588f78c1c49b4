#include "gui/app/page_card.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QVBoxLayout>

#include "gui/app/layout_helpers.h"
#include "gui/app/named_font.h"

namespace orvel {
namespace {

// Keeps its one child, the card, centred at 90% of its own width and height.
class CardHolder : public QWidget {
public:
    explicit CardHolder(QWidget* parent) : QWidget(parent) {}
    void set_card(QWidget* card) {
        card_ = card;
        place();
    }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QWidget::resizeEvent(event);
        place();
    }

private:
    void place() {
        if (card_ == nullptr) return;
        const int w = static_cast<int>(width() * 0.9);
        const int h = static_cast<int>(height() * 0.9);
        card_->setGeometry((width() - w) / 2, (height() - h) / 2, w, h);
    }
    QWidget* card_ = nullptr;
};

// A frame whose 1-pixel solid border is filled as four thin rectangles. The style
// outlines a rectangle with a pen, which the raster engine steps along pixel by
// pixel, clipping each; the all-items page has twenty such frames, and outlining
// them was a sixth of painting the page. The pixels are the same; a border of
// another kind, a translucent colour or a scaled screen is left to QFrame.
class BorderedFrame : public QFrame {
public:
    explicit BorderedFrame(QWidget* parent) : QFrame(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override {
        const QColor colour = palette().color(foregroundRole());
        const QRect r = frameRect();
        if (frameStyle() != (QFrame::Box | QFrame::Plain) || lineWidth() != 1 ||
            colour.alpha() != 255 || devicePixelRatio() != 1 || r.width() < 2 || r.height() < 2) {
            QFrame::paintEvent(event);
            return;
        }
        QPainter painter(this);
        painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
        painter.fillRect(QRect(r.left(), r.top() + 1, 1, r.height() - 2), colour);
        painter.fillRect(QRect(r.right(), r.top() + 1, 1, r.height() - 2), colour);
    }
};

}  // namespace

QFrame* make_bordered_frame(QWidget* parent) {
    QFrame* frame = new BorderedFrame(parent);
    frame->setFrameStyle(QFrame::Box | QFrame::Plain);
    frame->setLineWidth(1);
    set_background(frame, Qt::white);
    return frame;
}

PageCard make_page_card(QWidget* tab, const QColor& background) {
    auto* tab_layout = new QVBoxLayout(tab);
    tab_layout->setContentsMargins(0, 0, 0, 0);
    auto* outer = new CardHolder(tab);
    set_background(outer, background);
    tab_layout->addWidget(outer);

    QFrame* card = make_bordered_frame(outer);
    outer->set_card(card);
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);  // the frame keeps its border outside the layout
    grid->setSpacing(0);
    return {outer, card, grid};
}

PageCard make_inset_card(const QColor& background, int margin, QWidget* parent) {
    auto* outer = new QWidget(parent);
    set_background(outer, background);
    auto* outer_grid = new QGridLayout(outer);
    outer_grid->setContentsMargins(0, 0, 0, 0);

    QFrame* card = make_bordered_frame(outer);
    grid_place(outer_grid, card, 0, 0, pad(margin));
    auto* grid = new QGridLayout(card);
    grid->setContentsMargins(0, 0, 0, 0);  // the frame keeps its border outside the layout
    grid->setSpacing(0);
    return {outer, card, grid};
}

void add_page_header(QGridLayout* parent, const std::optional<QPixmap>& logo_img, int row,
                     int colspan) {
    if (!logo_img) return;
    auto* frame = new QWidget;
    set_background(frame, Qt::white);
    auto* layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel;
    label->setObjectName("logo_label");
    label->setPixmap(*logo_img);
    layout->addWidget(label);
    grid_place(parent, frame, row, 0, pad(0, 10, 0, 5), Qt::AlignTop | Qt::AlignHCenter, 1,
               colspan);
}

QLabel* add_page_title(QGridLayout* grid, NamedFont& font, const QString& text, const QString& name,
                       int colspan) {
    auto* title = new QLabel(text);
    title->setObjectName(name);
    font.apply(title);
    grid_place(grid, title, 1, 0, pad_xy(20, 10), sticky::West, 1, colspan);
    return title;
}

std::optional<QPixmap> load_logo() {
    QPixmap logo;
    if (!logo.load("logo.png") || logo.isNull()) return std::nullopt;
    return logo;
}

}  // namespace orvel
