#include "gui/app/named_font.h"

#include <algorithm>

#include "gui/app/layout_helpers.h"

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

void NamedFont::set_size(int point_size) { set_sizes({{this, point_size}}); }

void NamedFont::set_sizes(std::initializer_list<std::pair<NamedFont*, int>> sizes) {
    for (const auto& [font, point_size] : sizes) font->give_size(point_size);
    // Left to the posted layout requests, a font change is laid out over several
    // passes of the event loop, one level of the widgets at a time, and painted
    // half laid out between them.
    lay_out_now();
}

void NamedFont::give_size(int point_size) {
    font_.setPointSize(point_size);
    for (const QPointer<QWidget>& widget : widgets_) {
        if (widget) widget->setFont(font_);
    }
}

}  // namespace orvel
