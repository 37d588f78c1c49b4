// The Results chart: each computed global score against the norms of its column,
// as a drawing without widgets. The Results page paints it with QPainter and the
// report with the PDF writer; both take every shape, place and text from here.
#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "core/questionnaire/scoring.h"

namespace orvel {

// Units. Across, a place is a share of the chart's width (`x`, 0 at the left edge
// and 1 at the right) plus a distance in lines (`dx`); down, it is in lines from
// the chart's top (`y`). A line is the height of a line of the chart's normal text.
// A painter maps x * width + dx * line across and y * line down, so that a marker
// keeps its shape at any width and the texts keep their room as the font grows.
struct ChartSpan {
    double x = 0;
    double dx = 0;
    friend bool operator==(const ChartSpan&, const ChartSpan&) = default;
};

struct ChartPoint {
    double x = 0;
    double dx = 0;
    double y = 0;
    friend bool operator==(const ChartPoint&, const ChartPoint&) = default;
};

struct ChartColour {
    std::uint8_t red = 0;
    std::uint8_t green = 0;
    std::uint8_t blue = 0;
    friend bool operator==(const ChartColour&, const ChartColour&) = default;
};

// A closed polygon in one colour, with an outline `outline` lines wide (0: none).
struct ChartFill {
    std::vector<ChartPoint> points;
    ChartColour colour;
    double outline = 0;
    ChartColour outline_colour;
};

// A straight line `width` lines thick.
struct ChartStroke {
    ChartPoint from;
    ChartPoint to;
    double width = 0;
    ChartColour colour;
};

enum class TextAnchor { left, centre, right };

// A text whose capital letters stand centred on the height of `at`, with its left
// end, its middle or its right end at `at`. `size` is relative to the chart's
// normal text. A painter draws a text wider than `room` small enough to fit.
struct ChartText {
    std::string text;  // UTF-8
    ChartPoint at;
    TextAnchor anchor = TextAnchor::left;
    double size = 1;
    ChartColour colour;
    ChartSpan room;
};

using ChartShape = std::variant<ChartFill, ChartStroke, ChartText>;

enum class ChartColumn { unaided, aided, benefit };

// Where a score lies on its scale: on it, or beyond one end (drawn at that end).
enum class ChartClamp { none, low, high };

// One computed score and the norms of its column. Places along the scale are
// shares of it: 0 at its left end, 1 at its right.
struct ChartRow {
    ChartColumn column = ChartColumn::unaided;
    double top = 0;         // in lines from the chart's top
    double value = 0;       // the score or the benefit
    double scale_from = 0;  // the values at the scale's ends
    double scale_to = 0;
    double marker = 0;  // the patient's score, kept on the scale
    ChartClamp clamp = ChartClamp::none;
    double outer_from = 0;  // the scores at the 5th and 95th percentiles
    double outer_to = 0;
    double band_from = 0;  // at the 20th and 80th
    double band_to = 0;
    double median = 0;  // at the 50th
    std::string label;  // "63.6%: better than 63.8% of users"
};

struct NormsChart {
    std::vector<ChartRow> rows;      // unaided, aided, benefit: those computed
    std::vector<ChartShape> shapes;  // in painting order
    double height = 0;               // in lines; 0 without a row
    std::string description;         // the same figures as text, for a screen reader
    bool empty() const { return rows.empty(); }
};

// Where the scale runs across the chart, and where a share of it lies.
inline constexpr ChartSpan NORMS_SCALE_LEFT{0, 7.5};
inline constexpr ChartSpan NORMS_SCALE_RIGHT{0.62, 0};
ChartSpan scale_place(double share);

// The chart of the scores that have a figure (as the sentences print them). A
// column without its score or figure gets no row; the scores of an unaided-only
// test have no aided score and no benefit, so they draw the unaided row alone.
NormsChart norms_chart(const GlobalScores& scores, const InterpretationFigures& figures);

}  // namespace orvel
