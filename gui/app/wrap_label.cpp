#include "gui/app/wrap_label.h"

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

QSize WrapLabel::text_size(int max_width) const {
    const QFontMetrics metrics(font());
    const int flags = Qt::AlignLeft | Qt::TextExpandTabs | (wordWrap() ? Qt::TextWordWrap : 0);
    const int limit = max_width > 0 ? max_width : std::numeric_limits<int>::max() / 4;
    const QRect bounds = metrics.boundingRect(QRect(0, 0, limit, 1 << 20), flags, text());
    const QMargins m = contentsMargins();
    return {bounds.width() + m.left() + m.right() + 2 * margin(),
            std::max(bounds.height(), metrics.height()) + m.top() + m.bottom() + 2 * margin()};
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
