/*
 * Paints a chart's shapes through the PDF writer. One painter visits them in order, turns chart
 * units into page points by way of the box, and sets the colours and font a shape needs before
 * drawing it. Later shapes cover earlier ones.
 */
#include "core/report/chart_pdf.h"

#ifdef ORVEL_WITH_PDF

#include <string>
#include <variant>
#include <vector>

#include "core/report/report.h"
#include "core/text/helvetica_metrics.h"

namespace orvel {
namespace {

PdfColour pdf_colour(const ChartColour& c) {
    return {c.red / 255.0, c.green / 255.0, c.blue / 255.0};
}

class ChartPainter {
public:
    ChartPainter(PdfWriter& writer, const ChartBox& box) : writer_(writer), box_(box) {}

    void operator()(const ChartFill& fill) {
        std::vector<PdfPoint> points;
        points.reserve(fill.points.size());
        for (const ChartPoint& p : fill.points) points.push_back(point(p));
        writer_.set_fill_colour(pdf_colour(fill.colour));
        writer_.set_stroke_colour(pdf_colour(fill.outline_colour));
        writer_.fill_polygon(points, fill.outline * box_.line);
    }

    void operator()(const ChartStroke& stroke) {
        writer_.set_stroke_colour(pdf_colour(stroke.colour));
        writer_.stroke_line(point(stroke.from), point(stroke.to), stroke.width * box_.line);
    }

    void operator()(const ChartText& text) {
        const std::string winansi = to_winansi(text.text);
        double size = box_.text_size * text.size;
        double width = text_width(winansi, size);
        const double room = span(text.room);
        // A room of 0 sets no limit. Width grows in step with size, so one scaling is enough: 120
        // points of text at size 8 in a room of 90 come out at size 6.
        if (room > 0 && width > room) {
            size *= room / width;
            width = text_width(winansi, size);
        }
        const PdfPoint at = point(text.at);
        double x = at.x;
        if (text.anchor == TextAnchor::centre) x -= width / 2;
        if (text.anchor == TextAnchor::right) x -= width;
        writer_.set_fill_colour(pdf_colour(text.colour));
        writer_.set_font(REPORT_FONT, size);
        // Lowering the baseline by half the capitals' height centres them on the point's y.
        writer_.draw_string(x, at.y - HELVETICA_CAP_HEIGHT / 1000.0 * size / 2, winansi);
    }

private:
    // Chart units to the page: across from the box's left edge, down from its top.
    PdfPoint point(const ChartPoint& p) const {
        return {box_.left + p.x * box_.width + p.dx * box_.line, box_.top - p.y * box_.line};
    }
    double span(const ChartSpan& s) const { return s.x * box_.width + s.dx * box_.line; }

    PdfWriter& writer_;
    const ChartBox& box_;
};

}  // namespace

void draw_chart(PdfWriter& writer, const NormsChart& chart, const ChartBox& box) {
    ChartPainter painter(writer, box);
    for (const ChartShape& shape : chart.shapes) std::visit(painter, shape);
    // The writer keeps its fill colour from page to page, and the footer drawn next sets none.
    writer.set_fill_colour({0, 0, 0});
}

}  // namespace orvel

#endif  // ORVEL_WITH_PDF
