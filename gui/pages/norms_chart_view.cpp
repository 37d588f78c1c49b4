/*
 * Paints a chart described as a list of shapes, whose coordinates are shares of the view's width
 * and heights of a text line, so that one description fits any width and font. set_chart stores
 * the description and asks for a new layout and a repaint; paintEvent then sends each shape
 * through one Mapping to the paint overload for its type. Shapes are drawn in list order, so a
 * later one covers an earlier one. The size hints and the painting both measure with
 * line_height(), which reads the current font each time.
 */
#include "gui/pages/norms_chart_view.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPolygonF>

#include <algorithm>
#include <cmath>
#include <type_traits>

#include "gui/app/accessible_roles.h"
#include "gui/app/qt_text.h"

namespace orvel {
namespace {

QColor qcolour(const ChartColour& c) { return QColor(c.red, c.green, c.blue); }

// Chart units to pixels: a share of the width plus lines across, lines down.
struct Mapping {
    double width = 0;
    double line = 0;
    // With a width of 600 and a line of 20, the point x 0.5, dx -1, y 2 lands at (280, 40).
    QPointF point(const ChartPoint& p) const { return {p.x * width + p.dx * line, p.y * line}; }
    double span(const ChartSpan& s) const { return s.x * width + s.dx * line; }
};

void paint(QPainter& painter, const Mapping& map, const ChartFill& fill) {
    QPolygonF polygon;
    for (const ChartPoint& p : fill.points) polygon << map.point(p);
    painter.setBrush(qcolour(fill.colour));
    if (fill.outline > 0) {
        painter.setPen(QPen(qcolour(fill.outline_colour), fill.outline * map.line));
    } else {
        // The painter keeps its pen from shape to shape, so without this the previous shape's pen
        // would outline the polygon.
        painter.setPen(Qt::NoPen);
    }
    painter.drawPolygon(polygon);
}

void paint(QPainter& painter, const Mapping& map, const ChartStroke& stroke) {
    painter.setPen(
        QPen(qcolour(stroke.colour), stroke.width * map.line, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(map.point(stroke.from), map.point(stroke.to));
}

void paint(QPainter& painter, const Mapping& map, const ChartText& text, const QFont& base,
           double scale) {
    QFont font = base;
    font.setPointSizeF(base.pointSizeF() * text.size * scale);
    const QString content = qtext(text.text);
    double width = QFontMetricsF(font).horizontalAdvance(content);
    const double room = map.span(text.room);
    // A room of 0 sets no limit. Text 120 pixels wide in a room of 90 drops from 12 to 9 points,
    // and is measured again because the anchor below needs its final width.
    if (room > 0 && width > room) {
        font.setPointSizeF(font.pointSizeF() * room / width);
        width = QFontMetricsF(font).horizontalAdvance(content);
    }
    const QPointF at = map.point(text.at);
    double x = at.x();
    if (text.anchor == TextAnchor::centre) x -= width / 2;
    if (text.anchor == TextAnchor::right) x -= width;
    painter.setFont(font);
    painter.setPen(qcolour(text.colour));
    // drawText takes the baseline, so half a capital's height is added to centre capitals on the
    // point.
    painter.drawText(QPointF(x, at.y() + QFontMetricsF(font).capHeight() / 2), content);
}

}  // namespace

NormsChartView::NormsChartView(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A screen reader announces a chart and reads its figures as its description;
    // Tab and a click give it the focus, so that they are read on the way through
    // the page.
    set_accessible_role(this, QAccessible::Chart);
    setAccessibleName("Scores against the norms");
    setFocusPolicy(Qt::StrongFocus);
    hide();
}

void NormsChartView::set_chart(NormsChart chart) {
    chart_ = std::move(chart);
    setAccessibleDescription(qtext(chart_.description));
    setVisible(!chart_.empty());
    updateGeometry();
    update();
}

double NormsChartView::line_height() const { return QFontMetricsF(font()).height(); }

QSize NormsChartView::sizeHint() const {
    return {0, static_cast<int>(std::ceil(chart_.height * line_height()))};
}

QSize NormsChartView::minimumSizeHint() const {
    return {0, static_cast<int>(std::ceil(chart_.height * line_height() * MIN_SCALE))};
}

void NormsChartView::paintEvent(QPaintEvent*) {
    if (chart_.empty()) return;
    // Where the view is given less than the chart's height, all of it is drawn smaller.
    const double full = line_height();
    // A chart 10 lines high at 20 pixels a line, in a view 150 pixels high, gets lines of 15 and
    // text at 0.75. Extra height enlarges nothing.
    const double line = std::min(full, height() / chart_.height);
    const Mapping map{static_cast<double>(width()), line};
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    for (const ChartShape& shape : chart_.shapes) {
        std::visit(
            [&](const auto& s) {
                using T = std::decay_t<decltype(s)>;
                if constexpr (std::is_same_v<T, ChartText>) {
                    paint(painter, map, s, font(), line / full);
                } else {
                    paint(painter, map, s);
                }
            },
            shape);
    }
    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), FOCUS_FRAME));
        // The last fill's brush is still set and would paint over the chart.
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(QRectF(rect()).adjusted(1, 1, -1, -1));
    }
}

void NormsChartView::focusInEvent(QFocusEvent* event) {
    QWidget::focusInEvent(event);
    update();
}

void NormsChartView::focusOutEvent(QFocusEvent* event) {
    QWidget::focusOutEvent(event);
    update();
}

}  // namespace orvel
