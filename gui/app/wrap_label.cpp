#include "gui/app/wrap_label.h"

#include <QEvent>
#include <QFontMetrics>
#include <QImage>
#include <QPaintEngine>
#include <QPainter>
#include <QTextLine>
#include <QTextOption>
#include <QtMath>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <limits>
#include <utility>

#include "gui/app/recently_used.h"

namespace orvel {
namespace {

struct Lines {
    int count = 0;     // of the lines placed
    qreal width = 0;   // of the widest of them
    qreal height = 0;  // from the top of the first to the bottom of the last
};

// The lines of `layout`, at the places laid_out gives them, that are painted in a
// rectangle `room` pixels high (all of them where `room` is negative): Qt paints
// none after the one that fills the room.
Lines lines_within(const QTextLayout& layout, qreal room) {
    Lines lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        lines.height = line.y() + line.ascent() + line.descent();
        lines.width = std::max(lines.width, line.naturalTextWidth());
        lines.count = i + 1;
        if (room >= 0 && lines.height >= room) break;
    }
    return lines;
}

// The text `shown` in `font` broken into lines no wider than `line_width`, each line
// at its place, as laid_out places them.
std::shared_ptr<const QTextLayout> lines_of(const QString& shown, const QFont& font,
                                            qreal line_width) {
    auto layout = std::make_shared<QTextLayout>(shown, font);
    QTextOption option;
    option.setTextDirection(Qt::LeftToRight);
    option.setAlignment(Qt::AlignLeft);
    layout->setTextOption(option);
    layout->setCacheEnabled(true);
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLineWidth(line_width);
    }
    layout->endLayout();
    // Each line's place as Qt places it: one below the other at whole pixels, with
    // the font's leading between them.
    const qreal leading = QFontMetricsF(font).leading();
    qreal top = -leading;
    for (int i = 0; i < layout->lineCount(); ++i) {
        QTextLine line = layout->lineAt(i);
        top = qCeil(top + leading);
        line.setPosition(QPointF(0, top));
        top += line.ascent() + line.descent();
    }
    return layout;
}

// Breaking a text into lines is most of the cost of building a page of items:
// shaping the text comes first, and it is done anew for every width. A page built
// again (another layout or test type, a session opened, New Session) lays out the
// same texts in the same fonts at the same widths, and so does a window that
// returns to a size it had; the lines of the last texts laid out are kept for them.
// What is kept is what a label would lay out itself, so a label drawn from it
// draws the same pixels.
class KeptLines {
public:
    // `font_key` is font.key(), which the caller keeps while its font stays: making
    // it anew for every look-up was a tenth of laying out a page.
    std::shared_ptr<const QTextLayout> get(const QString& shown, const QFont& font,
                                           const QString& font_key, qreal line_width) {
        if (const Entry* kept = find_recently_used(kept_, [&](const Entry& entry) {
                return entry.line_width == line_width && entry.text == shown &&
                       entry.font_key == font_key && entry.font == font;
            })) {
            return kept->layout;
        }
        kept_.push_front({shown, font_key, font, line_width, lines_of(shown, font, line_width)});
        if (kept_.size() > MOST) kept_.pop_back();
        return kept_.front().layout;
    }

private:
    // A page has 18 items and as many labels of one line (the legend, the
    // headings); room for their lines at a few widths and font sizes.
    static constexpr std::size_t MOST = 256;

    struct Entry {
        QString text;
        QString font_key;
        QFont font;
        qreal line_width;
        std::shared_ptr<const QTextLayout> layout;
    };
    std::deque<Entry> kept_;
};

KeptLines& kept_lines() {
    static KeptLines kept;
    return kept;
}

// Drawing the glyphs is most of the cost of painting a label: each one is blended
// into the pixels under it. A label painted over one opaque colour paints the same
// pixels each time it shows the same lines in the same colour over that colour, so
// those pixels are kept as an image of the whole label and copied. What a label
// sees under it is read from the device before it paints (the background its
// parents painted), so that the image is used only where the pixels it was drawn
// over are there now.
class KeptPaints {
public:
    struct Key {
        std::shared_ptr<const QTextLayout> layout;
        QSize size;  // of the label
        QRectF room;
        qreal top = 0;
        int lines = 0;
        bool clipped = false;
        QRgb pen = 0;
        QRgb under = 0;
        QImage::Format format = QImage::Format_Invalid;

        bool operator==(const Key& other) const {
            return layout == other.layout && size == other.size && room == other.room &&
                   top == other.top && lines == other.lines && clipped == other.clipped &&
                   pen == other.pen && under == other.under && format == other.format;
        }
    };

    // The label's pixels for `key`, drawn by `draw` on an image of the colour under
    // it where they are not kept yet.
    template <typename Draw>
    const QImage& get(const Key& key, const Draw& draw) {
        if (const Entry* kept =
                find_recently_used(kept_, [&](const Entry& entry) { return entry.key == key; })) {
            return kept->image;
        }
        QImage image(key.size, key.format);
        image.fill(key.under);
        {
            QPainter painter(&image);
            draw(painter);
        }
        bytes_ += image.sizeInBytes();
        kept_.push_front({key, std::move(image)});
        while (kept_.size() > 1 && bytes_ > MOST_BYTES) {
            bytes_ -= kept_.back().image.sizeInBytes();
            kept_.pop_back();
        }
        return kept_.front().image;
    }

private:
    // The labels of a page or two at a few sizes.
    static constexpr qsizetype MOST_BYTES = 16 * 1024 * 1024;

    struct Entry {
        Key key;
        QImage image;
    };
    std::deque<Entry> kept_;
    qsizetype bytes_ = 0;
};

KeptPaints& kept_paints() {
    static KeptPaints kept;
    return kept;
}

// The image that `painter` paints on in the raster engine, with the format and
// placement under which an image copied onto it gives the pixels drawn on it
// directly: whole-pixel translation only, opaque source-over painting, no scaling.
QImage* plain_image_device(QPainter& painter) {
    QPaintEngine* engine = painter.paintEngine();
    if (engine == nullptr || engine->type() != QPaintEngine::Raster) return nullptr;
    QPaintDevice* device = engine->paintDevice();
    if (device == nullptr || device->devType() != QInternal::Image) return nullptr;
    auto* image = static_cast<QImage*>(device);
    const QTransform transform = painter.deviceTransform();
    if ((image->format() != QImage::Format_RGB32 &&
         image->format() != QImage::Format_ARGB32_Premultiplied) ||
        image->devicePixelRatio() != 1 || transform.type() > QTransform::TxTranslate ||
        transform.dx() != std::floor(transform.dx()) ||
        transform.dy() != std::floor(transform.dy()) || painter.opacity() != 1.0 ||
        painter.compositionMode() != QPainter::CompositionMode_SourceOver) {
        return nullptr;
    }
    return image;
}

// Whether every pixel of `area` in `image` is `*colour`, which it sets to the first
// pixel's colour; an opaque colour only.
bool one_opaque_colour(const QImage& image, const QRect& area, QRgb* colour) {
    if (area.isEmpty() || !image.rect().contains(area)) return false;
    const auto* first =
        reinterpret_cast<const QRgb*>(image.constScanLine(area.top())) + area.left();
    *colour = *first;
    if (qAlpha(*colour) != 255) return false;
    const std::size_t row_bytes = static_cast<std::size_t>(area.width()) * sizeof(QRgb);
    if (!std::all_of(first, first + area.width(), [&](QRgb pixel) { return pixel == *colour; })) {
        return false;
    }
    for (int y = area.top() + 1; y <= area.bottom(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y)) + area.left();
        if (std::memcmp(row, first, row_bytes) != 0) return false;
    }
    return true;
}

}  // namespace

WrapLabel::WrapLabel(const QString& text, int wrap_length, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_wrap_length(wrap_length);
}

void WrapLabel::set_wrap_length(int pixels) {
    const int length = std::max(0, pixels);
    if (length == wrap_length_ && wordWrap() == (length > 0)) return;
    wrap_length_ = length;
    setWordWrap(wrap_length_ > 0);
    updateGeometry();
}

void WrapLabel::set_width_limit(int pixels) {
    const int limit = std::max(0, pixels);
    if (limit == width_limit_) return;
    width_limit_ = limit;
    updateGeometry();
}

int WrapLabel::line_width() const {
    if (wrap_length_ == 0 || width_limit_ == 0) return wrap_length_;
    return std::min(wrap_length_, width_limit_);
}

void WrapLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) laid_stale_ = true;
    QLabel::changeEvent(event);
}

bool WrapLabel::lays_out_itself() const {
    const QString& shown = text();
    const QFont& f = font();
    // Qt indents the text of a framed label with no indent of its own.
    const bool indented = indent() > 0 || (indent() < 0 && frameWidth() > 0);
    return textFormat() == Qt::PlainText && alignment() == (Qt::AlignLeft | Qt::AlignVCenter) &&
           !indented && !shown.isEmpty() && !shown.isRightToLeft() && !shown.contains(u'\t') &&
           !shown.contains(u'&') && !shown.contains(QChar(0x9c)) && !f.underline() &&
           !f.overline() && !f.strikeOut();
}

const WrapLabel::Laid& WrapLabel::laid_out(int max_width) const {
    // A new text, a font change or a change of wrapping makes every kept layout
    // stale.
    if (laid_stale_ || laid_wrap_ != wordWrap() || laid_text_ != text()) {
        for (Laid& laid : laid_) laid = Laid{};
        laid_text_ = text();
        if (laid_stale_) laid_font_key_ = font().key();
        laid_stale_ = false;
        laid_wrap_ = wordWrap();
    }
    for (const Laid& laid : laid_) {
        if (laid.max_width == max_width) return laid;
    }

    Laid& laid = laid_[next_];
    next_ = (next_ + 1) % KEPT;
    laid = Laid{};
    laid.max_width = max_width;
    const QFontMetrics metrics(font());
    const int limit = max_width > 0 ? max_width : std::numeric_limits<int>::max() / 4;
    if (!lays_out_itself()) {
        const int flags = Qt::AlignLeft | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
        const QRect rect = metrics.boundingRect(QRect(0, 0, limit, 1 << 20), flags, text());
        laid.bounds = QSize(rect.width(), std::max(rect.height(), metrics.height()));
        return laid;
    }

    // Laid out as QPainter::drawText and QFontMetrics::boundingRect lay out a
    // wrapped text, so that what is measured here is what Qt measures, and what is
    // painted from it is what Qt's label paints.
    QString shown = text();
    shown.replace(u'\r', u' ');
    shown.replace(u'\n', QChar::LineSeparator);
    // Qt lays out a text that does not wrap in lines of this width, whatever the
    // room.
    constexpr qreal UNWRAPPED = 0x01000000;
    laid.layout = kept_lines().get(shown, font(), laid_font_key_,
                                   wordWrap() ? std::max<qreal>(0, limit) : UNWRAPPED);
    const Lines lines = lines_within(*laid.layout, -1);
    const QRect rect = QRectF(0, 0, lines.width, lines.height).toAlignedRect();
    laid.bounds = QSize(rect.width(), std::max(rect.height(), metrics.height()));
    return laid;
}

void WrapLabel::paintEvent(QPaintEvent* event) {
    if (!isEnabled() || !lays_out_itself()) {
        QLabel::paintEvent(event);
        return;
    }
    QRect room = contentsRect().adjusted(margin(), margin(), -margin(), -margin());
    const Laid& laid = laid_out(room.width());
    if (!laid.layout) {
        QLabel::paintEvent(event);
        return;
    }
    QPainter painter(this);
    if (frameShape() != QFrame::NoFrame) drawFrame(&painter);  // a frame of none draws nothing
    const QBrush& brush = palette().brush(foregroundRole());
    const QPen pen(brush, painter.pen().widthF());

    // As Qt's label places its text: centred in the room's height, clipped to the
    // room where it does not fit.
    const QRectF r(room);
    const Lines lines = lines_within(*laid.layout, r.height());
    const qreal top = r.y() + (r.height() - lines.height) / 2;
    const bool clipped = !r.contains(QRectF(r.x(), top, lines.width, lines.height));
    auto draw = [&](QPainter& on) {
        on.setPen(pen);
        if (clipped) on.setClipRect(r, Qt::IntersectClip);
        for (int i = 0; i < lines.count; ++i) laid.layout->lineAt(i).draw(&on, QPointF(r.x(), top));
    };

    // Over one opaque colour, with no frame and a plain colour of text, the pixels
    // kept for the same lines serve (see KeptPaints).
    QImage* device = frameWidth() == 0 && brush.style() == Qt::SolidPattern && brush.isOpaque() &&
                             !autoFillBackground()
                         ? plain_image_device(painter)
                         : nullptr;
    QRgb under = 0;
    if (device != nullptr) {
        const QTransform to_device = painter.deviceTransform();
        const QRect area =
            rect().translated(static_cast<int>(to_device.dx()), static_cast<int>(to_device.dy()));
        if (one_opaque_colour(*device, area, &under)) {
            KeptPaints::Key key{
                laid.layout, size(),          r, top, lines.count, clipped, brush.color().rgba(),
                under,       device->format()};
            painter.drawImage(QPoint(0, 0), kept_paints().get(key, draw));
            return;
        }
    }
    draw(painter);
}

QSize WrapLabel::text_size(int max_width) const {
    const QSize bounds = laid_out(max_width).bounds;
    const QMargins m = contentsMargins();
    return {bounds.width() + m.left() + m.right() + 2 * margin(),
            bounds.height() + m.top() + m.bottom() + 2 * margin()};
}

QSize WrapLabel::sizeHint() const { return text_size(line_width()); }

QSize WrapLabel::minimumSizeHint() const {
    if (wrap_length_ == 0) return sizeHint();
    return {0, text_size(line_width()).height()};
}

int WrapLabel::heightForWidth(int width) const {
    const QMargins m = contentsMargins();
    const int inner = width - m.left() - m.right() - 2 * margin();
    const int limit = wrap_length_ > 0 ? std::min(inner, line_width()) : inner;
    return text_size(std::max(1, limit)).height();
}

}  // namespace orvel
