#include "gui/app/wrap_label.h"

#include <QEvent>
#include <QFontMetrics>

#include <algorithm>
#include <limits>

namespace orvel {

WrapLabel::WrapLabel(const QString& text, int wrap_length, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    set_wrap_length(wrap_length);
}

void WrapLabel::set_wrap_length(int pixels) {
    wrap_length_ = std::max(0, pixels);
    setWordWrap(wrap_length_ > 0);
    updateGeometry();
}

void WrapLabel::set_width_limit(int pixels) {
    width_limit_ = std::max(0, pixels);
    updateGeometry();
}

int WrapLabel::line_width() const {
    if (wrap_length_ == 0 || width_limit_ == 0) return wrap_length_;
    return std::min(wrap_length_, width_limit_);
}

void WrapLabel::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange) measured_text_ = QString();
    QLabel::changeEvent(event);
}

QSize WrapLabel::text_bounds(int max_width) const {
    // A new text, a font change (which empties measured_text_) or a change of
    // wrapping makes every kept answer stale.
    if (measured_text_.isNull() || measured_wrap_ != wordWrap() || measured_text_ != text()) {
        for (Measured& m : measured_) m = Measured{};
        measured_text_ = text().isNull() ? QString("") : text();
        measured_wrap_ = wordWrap();
    }
    for (const Measured& m : measured_) {
        if (m.max_width == max_width) return m.bounds;
    }
    const QFontMetrics metrics(font());
    const int flags = Qt::AlignLeft | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const int limit = max_width > 0 ? max_width : std::numeric_limits<int>::max() / 4;
    const QRect rect = metrics.boundingRect(QRect(0, 0, limit, 1 << 20), flags, text());
    const QSize bounds(rect.width(), std::max(rect.height(), metrics.height()));
    measured_[next_] = {max_width, bounds};
    next_ = (next_ + 1) % KEPT;
    return bounds;
}

QSize WrapLabel::text_size(int max_width) const {
    const QSize bounds = text_bounds(max_width);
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
