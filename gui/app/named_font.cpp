#include "gui/app/named_font.h"

#include <algorithm>

namespace orvel {

NamedFont::NamedFont(const QString& family, int point_size, bool bold) : font_(family) {
    font_.setPointSize(point_size);
    font_.setBold(bold);
}

void NamedFont::apply(QWidget* widget) {
    widget->setFont(font_);
    widgets_.emplace_back(widget);
    // Pages that are built again (a new layout, an opened session, New Session)
    // leave dead entries behind.
    if (widgets_.size() >= next_sweep_) {
        std::erase_if(widgets_, [](const QPointer<QWidget>& w) { return w.isNull(); });
        next_sweep_ = std::max<std::size_t>(64, widgets_.size() * 2);
    }
}

void NamedFont::set_size(int point_size) {
    font_.setPointSize(point_size);
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget) widget->setFont(font_);
    }
}

}  // namespace orvel
