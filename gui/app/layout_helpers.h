// Small helpers that give a widget the space around it and its attachment inside
// a layout cell, the way the pages describe their grids. The space is kept by a
// nested layout around the widget, not by a wrapper widget: the all-items page has
// well over a hundred cells, and every widget less makes building a page cheaper.
#pragma once

#include <QColor>
#include <QMargins>
#include <Qt>

class QGridLayout;
class QBoxLayout;
class QWidget;

namespace orvel {

// Attachment inside a cell. Fill takes the whole cell; West keeps the widget's
// natural size at the left, centred vertically; and so on.
namespace sticky {
inline constexpr Qt::Alignment Fill = {};
inline constexpr Qt::Alignment West = Qt::AlignLeft | Qt::AlignVCenter;
inline constexpr Qt::Alignment East = Qt::AlignRight | Qt::AlignVCenter;
inline constexpr Qt::Alignment Centre = Qt::AlignCenter;
inline constexpr Qt::Alignment EastWest = Qt::AlignVCenter;  // full width, natural height
}  // namespace sticky

// Margins given as left, top, right, bottom.
inline QMargins pad(int left, int top, int right, int bottom) {
    return QMargins(left, top, right, bottom);
}
inline QMargins pad(int all) { return QMargins(all, all, all, all); }
// Left and right, top and bottom.
inline QMargins pad_xy(int x, int y) { return QMargins(x, y, x, y); }

// Puts `widget` into the grid cell with the given margins and attachment.
void grid_place(QGridLayout* grid, QWidget* widget, int row, int column, QMargins margins = {},
                Qt::Alignment align = sticky::Fill, int rowspan = 1, int colspan = 1);

// Appends `widget` to a box layout with the given margins and attachment.
void box_place(QBoxLayout* box, QWidget* widget, QMargins margins = {},
               Qt::Alignment align = sticky::Fill, int stretch = 0);

// Gives the widget a solid background of its own; its children inherit it.
void set_background(QWidget* widget, const QColor& colour);

// Lays out every widget whose layout is pending now, and the widgets that this in
// turn changes, instead of waiting for the posted layout requests.
void lay_out_now();

}  // namespace orvel
