#include "gui/app/style.h"

#include <QApplication>
#include <QGroupBox>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QPalette>
#include <QPointer>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOption>
#include <QTransform>

#include <algorithm>
#include <cmath>
#include <deque>
#include <optional>
#include <vector>

#include "gui/app/recently_used.h"

namespace orvel {
namespace {

// Fusion keeps what it draws (combo boxes, buttons, scroll bars, frames) in the
// pixmap cache, under a key that holds the palette's cache key. Every widget below
// one whose palette was set (a white card, the beige window) has a palette object
// of its own whose key was never seen before, even where its colours are those of
// its neighbours. So each page built anew drew all of it again and kept it: the
// cache, and the program's memory, grew with every entry to the Items tab until
// the cache's ten megabytes were full. This style draws with one palette object
// per set of colours, so that a page built again finds the pixmaps of the one
// before it.
class SharedPaletteStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawControl(element, option, painter, widget);
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const Shared shared(*this, option);
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }

private:
    // A program uses a handful of colour sets; past this many, palettes are drawn
    // as they come.
    static constexpr std::size_t MOST_PALETTES = 32;

    // The shared palette with the colours of `palette`, or null.
    const QPalette* shared_for(const QPalette& palette) const {
        for (const QPalette& shared : palettes_) {
            if (shared == palette) return &shared;
        }
        if (palettes_.size() >= MOST_PALETTES) return nullptr;
        palettes_.push_back(palette);
        return &palettes_.back();
    }

    // Draws with the shared palette for as long as it lives, then gives the option
    // its own palette back. The option is the caller's, made for this one call.
    class Shared {
    public:
        Shared(const SharedPaletteStyle& style, const QStyleOption* option) {
            if (option == nullptr) return;
            const QPalette* shared = style.shared_for(option->palette);
            if (shared == nullptr || shared->isCopyOf(option->palette)) return;
            option_ = const_cast<QStyleOption*>(option);
            own_ = option_->palette;
            option_->palette = *shared;
            // The colour group (enabled, disabled, inactive) belongs to each palette
            // object, not to its colours: the widget's own state stays.
            option_->palette.setCurrentColorGroup(own_.currentColorGroup());
        }
        ~Shared() {
            if (option_ != nullptr) option_->palette = own_;
        }
        Shared(const Shared&) = delete;
        Shared& operator=(const Shared&) = delete;

    private:
        QStyleOption* option_ = nullptr;
        QPalette own_;
    };

    mutable std::vector<QPalette> palettes_;
};

// Qt's raster engine hands a fill of 96 spans or more that it cannot do as one
// block to its thread pool, in slices of 64, and waits for them. A span is a run
// of one line: a translucent or gradient fill, a stretched image or a line of
// one pixel gives one per line it covers, and a translucent line along a line
// one per pixel. On a busy machine waking the threads takes far longer than the
// fill: entering an Items page spent most of its time so. This style draws the
// long elements that Fusion paints so (the tab widget's frame around the page,
// scroll bars, group boxes) one piece of their painted area at a time, each a
// single rectangle at most 64 pixels long in the element's direction (32 across
// a horizontal scroll bar), which the engine fills at once on this thread. They draw nothing
// outside their rectangle, and the pixels are the same (where a piece cuts the faint edge of a
// horizontal scroll bar's groove, one corner pixel may come out two units darker).
class PiecesStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;

    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override {
        const auto draw = [&](QPainter* on) {
            QProxyStyle::drawPrimitive(element, option, on, widget);
        };
        if (element == PE_FrameTabWidget) {
            in_pieces(painter, option->rect, Qt::Vertical, Pieces::clipped, draw);
        } else if (const auto* frame = qstyleoption_cast<const QStyleOptionFrame*>(option);
                   element == PE_FrameGroupBox && frame != nullptr &&
                   over_own_background(painter, widget)) {
            draw_kept_frame(painter, *frame, widget, draw);
        } else {
            draw(painter);
        }
    }

    void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                            QPainter* painter, const QWidget* widget) const override {
        const auto draw = [&](QPainter* on) {
            QProxyStyle::drawComplexControl(control, option, on, widget);
        };
        const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
        if (control == CC_ScrollBar && slider != nullptr) {
            // Fusion clips the groove's edge to a rectangle of its own, which would
            // undo the piece's clip: each piece is drawn on an image of its size.
            in_pieces(painter, option->rect, slider->orientation, Pieces::drawn_apart, draw);
        } else if (control == CC_GroupBox && !over_own_background(painter, widget)) {
            in_pieces(painter, option->rect, Qt::Vertical, Pieces::clipped, draw);
        } else {
            draw(painter);
        }
    }

private:
    // Whether `painter` paints `widget`, a group box, in a paint event of its own on
    // an image in the raster engine, where everything it draws is drawn over the
    // one opaque colour of its background: Qt fills the area with it first.
    static bool over_own_background(QPainter* painter, const QWidget* widget) {
        const auto* box = qobject_cast<const QGroupBox*>(widget);
        if (box == nullptr || painter->device() != box || !box->autoFillBackground() ||
            box->testAttribute(Qt::WA_StyledBackground) || box->devicePixelRatio() != 1) {
            return false;
        }
        const QBrush& background = box->palette().brush(box->backgroundRole());
        QPaintEngine* engine = painter->paintEngine();
        if (background.style() != Qt::SolidPattern || !background.isOpaque() || engine == nullptr ||
            engine->type() != QPaintEngine::Raster || engine->paintDevice() == nullptr ||
            engine->paintDevice()->devType() != QInternal::Image ||
            painter->deviceTransform().type() > QTransform::TxTranslate ||
            painter->opacity() != 1.0 ||
            painter->compositionMode() != QPainter::CompositionMode_SourceOver) {
            return false;
        }
        const QImage::Format format = static_cast<const QImage*>(engine->paintDevice())->format();
        return format == QImage::Format_RGB32 || format == QImage::Format_ARGB32_Premultiplied;
    }

    // The group box frame: Fusion stretches a translucent picture over the whole
    // box, which the raster engine draws one span per line (see in_pieces), on every
    // paint. Over_own_background tells that the frame is drawn over one colour, so
    // what it draws there is kept, as an image of the device's format, and copied
    // onto the device in pieces as short as in_pieces makes them: the pixels are
    // those the frame draws.
    template <typename Draw>
    void draw_kept_frame(QPainter* painter, const QStyleOptionFrame& frame, const QWidget* widget,
                         const Draw& draw) const {
        const auto* box = static_cast<const QGroupBox*>(widget);
        KeptFrame wanted;
        wanted.size = frame.rect.size();
        wanted.state = frame.state;
        wanted.direction = frame.direction;
        wanted.palette = frame.palette;
        wanted.font_height = frame.fontMetrics.height();
        wanted.line_width = frame.lineWidth;
        wanted.mid_line_width = frame.midLineWidth;
        wanted.features = frame.features;
        wanted.titled = !box->title().isEmpty();
        wanted.checkable = box->isCheckable();
        wanted.background = box->palette().color(box->backgroundRole());
        wanted.format = static_cast<const QImage*>(painter->paintEngine()->paintDevice())->format();
        if (wanted.size.isEmpty()) return;

        const KeptFrame* kept = find_recently_used(
            kept_frames_, [&](const KeptFrame& frame) { return frame.same_drawing(wanted); });
        const QImage* image = kept != nullptr ? &kept->image : nullptr;
        if (image == nullptr) {
            wanted.image = QImage(wanted.size, wanted.format);
            wanted.image.fill(wanted.background);
            draw_on_image(wanted.image, frame.rect.topLeft(), painter, draw);
            kept_frames_.push_front(std::move(wanted));
            if (kept_frames_.size() > MOST_KEPT_FRAMES) kept_frames_.pop_back();
            image = &kept_frames_.front().image;
        }
        const int most = piece_length(Qt::Vertical);
        for (int top = 0; top < image->height(); top += most) {
            const QRect source(0, top, image->width(), std::min(most, image->height() - top));
            painter->drawImage(frame.rect.topLeft() + source.topLeft(), *image, source);
        }
    }

    // What a kept group box frame was drawn for, and the image of it.
    struct KeptFrame {
        QSize size;
        QStyle::State state;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        QPalette palette;
        int font_height = 0;
        int line_width = 0;
        int mid_line_width = 0;
        QStyleOptionFrame::FrameFeatures features;
        bool titled = false;
        bool checkable = false;
        QColor background;
        QImage::Format format = QImage::Format_Invalid;
        QImage image;

        bool same_drawing(const KeptFrame& other) const {
            return size == other.size && state == other.state && direction == other.direction &&
                   font_height == other.font_height && line_width == other.line_width &&
                   mid_line_width == other.mid_line_width && features == other.features &&
                   titled == other.titled && checkable == other.checkable &&
                   background == other.background && format == other.format &&
                   palette == other.palette;
        }
    };
    // The columns of the one-item-per-page page, each focused or not, at a few sizes.
    static constexpr std::size_t MOST_KEPT_FRAMES = 8;
    mutable std::deque<KeptFrame> kept_frames_;

    // How long a piece may be along the element. The engine gathers the spans of
    // the lines it draws one after another before it fills them, and a horizontal
    // scroll bar draws two translucent lines along it: its pieces are shorter.
    static constexpr int piece_length(Qt::Orientation along) {
        return along == Qt::Vertical ? 64 : 32;
    }

    enum class Pieces {
        clipped,     // each drawn on the painter, clipped to the piece
        drawn_apart  // each drawn on an image of the piece, then onto the painter
    };

    // Runs `draw` once for each piece of the element's painted area, the pieces at
    // most piece_length(along) long; once and whole where that area is one such
    // piece, and within a piece.
    template <typename Draw>
    void in_pieces(QPainter* painter, const QRect& element, Qt::Orientation along, Pieces how,
                   const Draw& draw) const {
        std::optional<QRegion> area = in_piece_ ? std::nullopt : painted_area(painter);
        if (area) *area &= element;
        const bool down = along == Qt::Vertical;
        const auto length = [down](const QRect& r) { return down ? r.height() : r.width(); };
        const int most = piece_length(along);
        const bool composes = painter->opacity() == 1.0 &&
                              painter->compositionMode() == QPainter::CompositionMode_SourceOver;
        if (!area || (area->rectCount() <= 1 && length(area->boundingRect()) <= most) ||
            (how == Pieces::drawn_apart && !composes)) {
            draw(painter);
            return;
        }
        in_piece_ = true;  // what the element draws through the style is in the piece
        for (const QRect& part : *area) {
            for (int start = 0; start < length(part); start += most) {
                const int extent = std::min(most, length(part) - start);
                const QRect piece =
                    down ? QRect(part.left(), part.top() + start, part.width(), extent)
                         : QRect(part.left() + start, part.top(), extent, part.height());
                // A thin part (the frame's edge beside a page that covers the rest)
                // is drawn apart too: clipped, the element would be drawn whole for
                // every piece of it, its outline along the whole frame each time.
                const bool thin = (down ? part.width() : part.height()) <= most;
                if (how == Pieces::clipped && !(thin && composes)) {
                    painter->save();
                    painter->setClipRect(piece, Qt::IntersectClip);
                    draw(painter);
                    painter->restore();
                } else {
                    draw_apart(painter, piece, draw);
                }
            }
        }
        in_piece_ = false;
    }

    // `draw` onto `image`, whose top left stands at `origin` of what `painter`
    // paints, with the painter's font, pen, brush, hints and direction.
    template <typename Draw>
    static void draw_on_image(QImage& image, const QPoint& origin, const QPainter* painter,
                              const Draw& draw) {
        QPainter on_image(&image);
        on_image.translate(-origin);
        on_image.setFont(painter->font());
        on_image.setPen(painter->pen());
        on_image.setBrush(painter->brush());
        on_image.setRenderHints(painter->renderHints());
        on_image.setLayoutDirection(painter->layoutDirection());
        draw(&on_image);
    }

    template <typename Draw>
    static void draw_apart(QPainter* painter, const QRect& piece, const Draw& draw) {
        QImage image(piece.size(), QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        draw_on_image(image, piece.topLeft(), painter, draw);
        painter->drawImage(piece.topLeft(), image);
    }

    // The area the painter paints, in its own coordinates; none where it cannot be
    // told (another paint engine, a scaled or turned painter).
    static std::optional<QRegion> painted_area(QPainter* painter) {
        QPaintEngine* engine = painter->paintEngine();
        const QTransform& to_device = painter->deviceTransform();
        if (engine == nullptr || engine->type() != QPaintEngine::Raster ||
            to_device.type() > QTransform::TxTranslate) {
            return std::nullopt;
        }
        QRegion area = engine->systemClip();
        if (area.isEmpty()) {
            const QPaintDevice* device = painter->device();
            area = QRect(0, 0, device->width(), device->height());
        }
        area.translate(-static_cast<int>(std::lround(to_device.dx())),
                       -static_cast<int>(std::lround(to_device.dy())));
        return area;
    }

    mutable bool in_piece_ = false;
};

}  // namespace

QStyle* share_palettes(QStyle* base) { return new SharedPaletteStyle(base); }

QStyle* draw_long_in_pieces(QStyle* base) { return new PiecesStyle(base); }

QStyle* create_themed_style() {
    QStyle* fusion = QStyleFactory::create("Fusion");
    return fusion == nullptr ? nullptr : draw_long_in_pieces(share_palettes(fusion));
}

QPalette program_palette() {
    // Light grey buttons and window, black text on white entries; the shades
    // follow from them. Every role of every group is set, so that nothing is left
    // to the desktop.
    const QColor grey(239, 239, 239);
    QPalette palette(grey, grey);
    palette.setColor(QPalette::Highlight, QColor("#308cc6"));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, QColor("#ffffdc"));
    palette.setColor(QPalette::ToolTipText, Qt::black);
    palette.setColor(QPalette::Link, QColor("#0000ee"));
    palette.setColor(QPalette::LinkVisited, QColor("#52188b"));
    palette.setColor(QPalette::BrightText, Qt::white);
    palette.setColor(QPalette::PlaceholderText, QColor("#6e6e6e"));
    for (auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}) {
        palette.setColor(QPalette::Disabled, role, QColor("#a0a0a0"));  // faint, as meant
    }
    for (int group = 0; group < QPalette::NColorGroups; ++group) {
        for (int role = 0; role < QPalette::NColorRoles; ++role) {
            const auto g = static_cast<QPalette::ColorGroup>(group);
            const auto r = static_cast<QPalette::ColorRole>(role);
            if (r == QPalette::NoRole) continue;
            palette.setBrush(g, r, palette.brush(g, r));  // set: the desktop's goes
        }
    }
    return palette;
}

void use_themed_style() {
    static QPointer<QStyle> themed;
    if (!themed || QApplication::style() != themed) {
        if (QStyle* style = create_themed_style()) {
            QApplication::setStyle(style);
            themed = style;
        }
    }
    // A platform theme (GTK's) gives these classes palettes of their own, which
    // stand before the application's: each of them that differs from the
    // program's is replaced by it. A class with none, or with the program's
    // colours already, is left so: a palette set for a class is looked up, through
    // every class set, for every widget each time its palette is worked out, and
    // one per class, all equal to the application's, made that a tenth of
    // building a page of items.
    const QPalette palette = program_palette();
    QApplication::setPalette(palette);
    for (const char* themed :
         {"QToolButton", "QAbstractButton", "QCheckBox", "QRadioButton", "QHeaderView",
          "QAbstractItemView", "QMessageBoxLabel", "QTabBar", "QLabel", "QGroupBox", "QMenu",
          "QMenuBar", "QTextEdit", "QTextControl", "QLineEdit", "QComboBox"}) {
        // With none of its own, a class has the application's palette.
        if (QApplication::palette(themed) != palette) QApplication::setPalette(palette, themed);
    }
}

void apply_nav_button_style(QPushButton* button) {
    // A click does not take keyboard focus, so the active colour marks the pointer
    // or the keyboard's place, never a button merely clicked before.
    button->setFocusPolicy(Qt::TabFocus);
    button->setProperty("navButton", true);
    // Keyboard focus shows as the active colour, since the style draws no focus ring.
    button->setStyleSheet(
        "QPushButton { font-family: 'Segoe UI'; font-size: 12pt; font-weight: bold;"
        " color: black; background-color: #e1c7a8; border: 0px; padding: 10px 20px;"
        " outline: none; }"
        "QPushButton:hover, QPushButton:pressed, QPushButton:focus"
        " { background-color: #d0b598; }"
        "QPushButton:disabled { color: #999999; }");
}

}  // namespace orvel
