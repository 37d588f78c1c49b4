#include "core/chart/norms_chart.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string_view>

#include "core/text/helvetica_metrics.h"

namespace orvel {
namespace {

constexpr ChartColour TEXT{0x1a, 0x1a, 0x1a};
constexpr ChartColour MUTED{0x55, 0x55, 0x55};
constexpr ChartColour TRACK{0xec, 0xec, 0xec};
constexpr ChartColour OUTER{0xd3, 0xe2, 0xf0};
constexpr ChartColour BAND{0x8f, 0xb5, 0xda};
constexpr ChartColour MEDIAN{0x1f, 0x4e, 0x79};
constexpr ChartColour MARKER{0xd2, 0x4a, 0x10};
constexpr ChartColour WHITE{0xff, 0xff, 0xff};

// Heights in lines. The key takes the first line; each row a bar and, below it,
// the scores at the norms' percentiles.
constexpr double KEY_HEIGHT = 1.35;
constexpr double ROW_PITCH = 2.35;
constexpr double ROW_HEIGHT = 2.05;  // the last row's, without the space below it
constexpr double BAR_CENTRE = 0.55;  // below the row's top
constexpr double BAR_HALF = 0.38;
constexpr double MEDIAN_HALF = 0.55;
constexpr double MEDIAN_WIDTH = 0.14;
constexpr double MARKER_HALF = 0.5;
constexpr double MARKER_OUTLINE = 0.08;
constexpr double TICKS = 1.55;     // the tick labels' height below the row's top
constexpr double SMALL = 0.85;     // size of the tick labels, hints and key
constexpr double LABEL_GAP = 1.5;  // between the scale's right end and the label
constexpr double POINTER_HALF = 0.3;
constexpr double HINT_INDENT = 0.9;  // of the hint, after its pointer
// How wide a text may come out, in lines, reckoned without the painter's font:
// Helvetica's widths at an em of 0.9 lines. The Results page's fonts come to about
// that (DejaVu Sans at 0.86 lines to the em, a little wider than Helvetica), the
// report's 10 points on 14-point lines to less. A painter draws a text that would
// still overrun its room smaller.
constexpr double EM_LINES = 0.9;

struct Norms {
    ChartColumn column;
    const char* name;
    bool lower_better;  // a lower score is better, else a higher one
    const std::vector<int>& anchors;
    const std::vector<int>& percentiles;
    double scale_from;
    double scale_to;
};

const Norms& norms_of(ChartColumn column) {
    static const Norms unaided{.column = ChartColumn::unaided,
                               .name = "Unaided",
                               .lower_better = true,
                               .anchors = UNAIDED_ANCHORS,
                               .percentiles = UNAIDED_PCTS,
                               .scale_from = 0,
                               .scale_to = 100};
    static const Norms aided{.column = ChartColumn::aided,
                             .name = "Aided",
                             .lower_better = true,
                             .anchors = AIDED_ANCHORS,
                             .percentiles = AIDED_PCTS,
                             .scale_from = 0,
                             .scale_to = 100};
    // The benefit's scale runs over the range of its norms (5th to 95th percentile).
    static const Norms benefit{.column = ChartColumn::benefit,
                               .name = "Benefit",
                               .lower_better = false,
                               .anchors = BENEFIT_ANCHORS,
                               .percentiles = BENEFIT_PCTS,
                               .scale_from = static_cast<double>(BENEFIT_ANCHORS.front()),
                               .scale_to = static_cast<double>(BENEFIT_ANCHORS.back())};
    switch (column) {
        case ChartColumn::unaided:
            return unaided;
        case ChartColumn::aided:
            return aided;
        case ChartColumn::benefit:
            break;
    }
    return benefit;
}

// The score at a percentile, by the same piecewise-linear interpolation over the
// anchors as the percentiles themselves, read backwards.
double score_at(const Norms& norms, double percentile) {
    const auto& a = norms.anchors;
    const auto& p = norms.percentiles;
    if (percentile <= p.front()) return a.front();
    for (std::size_t k = 0; k + 1 < p.size(); ++k) {
        if (percentile <= p[k + 1]) {
            const double ratio = (percentile - p[k]) / static_cast<double>(p[k + 1] - p[k]);
            return a[k] + ratio * (a[k + 1] - a[k]);
        }
    }
    return a.back();
}

const char* better_text(const Norms& norms) {
    return norms.lower_better ? "lower is better" : "higher is better";
}

double share_of(const Norms& norms, double value) {
    return (value - norms.scale_from) / (norms.scale_to - norms.scale_from);
}

// Whole numbers as such ("54"), others with one decimal.
std::string number_text(double value) {
    if (value == std::floor(value) && std::abs(value) < 1e9) {
        return std::to_string(static_cast<long long>(value));
    }
    return one_decimal_text(value);
}

double width_estimate(std::string_view text, double size) {
    return utf8_text_width(text, size * EM_LINES);
}

ChartRow make_row(const Norms& norms, double value, const Figure& figure, double top) {
    ChartRow row;
    row.column = norms.column;
    row.top = top;
    row.value = value;
    row.scale_from = norms.scale_from;
    row.scale_to = norms.scale_to;
    const double share = share_of(norms, value);
    if (share < 0) row.clamp = ChartClamp::low;
    if (share > 1) row.clamp = ChartClamp::high;
    row.marker = std::clamp(share, 0.0, 1.0);
    row.outer_from = share_of(norms, score_at(norms, 5));
    row.outer_to = share_of(norms, score_at(norms, 95));
    row.band_from = share_of(norms, score_at(norms, 20));
    row.band_to = share_of(norms, score_at(norms, 80));
    row.median = share_of(norms, score_at(norms, 50));
    row.label = one_decimal_text(value) + "%: better than " + figure_text(figure) + "% of users";
    return row;
}

ChartPoint at(double share, double dx, double y) {
    const ChartSpan place = scale_place(share);
    return {place.x, place.dx + dx, y};
}

// A rectangle over the shares `from` to `to` of the scale, `half` lines above
// and below the height `y`.
ChartFill bar(double from, double to, double y, double half, ChartColour colour) {
    return ChartFill{
        {at(from, 0, y - half), at(to, 0, y - half), at(to, 0, y + half), at(from, 0, y + half)},
        colour,
        0,
        {}};
}

ChartFill diamond(ChartPoint centre, double half) {
    const double x = centre.x;
    const double dx = centre.dx;
    const double y = centre.y;
    return ChartFill{{{x, dx, y - half}, {x, dx + half, y}, {x, dx, y + half}, {x, dx - half, y}},
                     MARKER,
                     MARKER_OUTLINE,
                     WHITE};
}

// A triangle centred on `centre` that points left or right.
ChartFill pointer(ChartPoint centre, double half, bool left, ChartColour colour) {
    const double tip = left ? -half : half;
    return ChartFill{{{centre.x, centre.dx + tip, centre.y},
                      {centre.x, centre.dx - tip * 0.8, centre.y - half * 0.8},
                      {centre.x, centre.dx - tip * 0.8, centre.y + half * 0.8}},
                     colour,
                     0,
                     {}};
}

// A score beyond an end of the scale: a triangle at that end pointing outwards.
ChartFill beyond_marker(ChartPoint end, bool low) {
    ChartFill arrow = pointer(end, MARKER_HALF * 1.1, low, MARKER);
    arrow.outline = MARKER_OUTLINE;
    arrow.outline_colour = WHITE;
    return arrow;
}

ChartText text(std::string content, ChartPoint place, TextAnchor anchor, double size,
               ChartColour colour, ChartSpan room) {
    return ChartText{std::move(content), place, anchor, size, colour, room};
}

// A short text whose room is its own estimated width.
ChartText short_text(std::string content, ChartPoint place, TextAnchor anchor, double size,
                     ChartColour colour) {
    const double width = width_estimate(content, size);
    return text(std::move(content), place, anchor, size, colour, {0, width});
}

void add_row_shapes(std::vector<ChartShape>& shapes, const ChartRow& row) {
    const Norms& norms = norms_of(row.column);
    const double bar_y = row.top + BAR_CENTRE;
    const double ticks_y = row.top + TICKS;
    shapes.emplace_back(bar(0, 1, bar_y, BAR_HALF, TRACK));
    shapes.emplace_back(bar(row.outer_from, row.outer_to, bar_y, BAR_HALF, OUTER));
    shapes.emplace_back(bar(row.band_from, row.band_to, bar_y, BAR_HALF, BAND));
    shapes.emplace_back(ChartStroke{at(row.median, 0, bar_y - MEDIAN_HALF),
                                    at(row.median, 0, bar_y + MEDIAN_HALF), MEDIAN_WIDTH, MEDIAN});
    const ChartPoint marker = at(row.marker, 0, bar_y);
    if (row.clamp == ChartClamp::none) {
        shapes.emplace_back(diamond(marker, MARKER_HALF));
    } else {
        shapes.emplace_back(beyond_marker(marker, row.clamp == ChartClamp::low));
    }

    // The name and which way is better, left of the scale: a small triangle points
    // along the scale to the better end.
    const ChartSpan name_room{NORMS_SCALE_LEFT.x, NORMS_SCALE_LEFT.dx - 0.8};
    shapes.emplace_back(text(norms.name, {0, 0, bar_y}, TextAnchor::left, 1, TEXT, name_room));
    shapes.emplace_back(
        pointer({0, POINTER_HALF, ticks_y}, POINTER_HALF, norms.lower_better, MUTED));
    const ChartSpan hint_room{name_room.x, name_room.dx - HINT_INDENT};
    shapes.emplace_back(text(better_text(norms), {0, HINT_INDENT, ticks_y}, TextAnchor::left, SMALL,
                             MUTED, hint_room));

    // The scale's ends and the scores at the 20th, 50th and 80th percentiles.
    shapes.emplace_back(short_text(number_text(row.scale_from) + "%", at(0, 0, ticks_y),
                                   TextAnchor::left, SMALL, MUTED));
    shapes.emplace_back(short_text(number_text(row.scale_to) + "%", at(1, 0, ticks_y),
                                   TextAnchor::right, SMALL, MUTED));
    for (const double percentile : {20.0, 50.0, 80.0}) {
        const double score = score_at(norms, percentile);
        shapes.emplace_back(short_text(number_text(score), at(share_of(norms, score), 0, ticks_y),
                                       TextAnchor::centre, SMALL, TEXT));
    }

    // The patient's score and where it stands, right of the scale.
    const ChartPoint label_at{NORMS_SCALE_RIGHT.x, NORMS_SCALE_RIGHT.dx + LABEL_GAP, bar_y};
    const ChartSpan label_room{1 - NORMS_SCALE_RIGHT.x, -NORMS_SCALE_RIGHT.dx - LABEL_GAP};
    shapes.emplace_back(text(row.label, label_at, TextAnchor::left, 1, TEXT, label_room));
}

// The key on the first line: each sample beside what it stands for, in a row
// from the scale's left end.
void add_key(std::vector<ChartShape>& shapes) {
    const double y = MEDIAN_HALF + 0.05;
    double dx = 0;
    auto label = [&](const char* what) {
        ChartText t = short_text(what, at(0, dx + 0.4, y), TextAnchor::left, SMALL, TEXT);
        dx += 0.4 + t.room.dx + 1.2;
        shapes.emplace_back(std::move(t));
    };
    auto swatch = [&](ChartColour colour) {
        shapes.emplace_back(ChartFill{{at(0, dx, y - BAR_HALF), at(0, dx + 1.4, y - BAR_HALF),
                                       at(0, dx + 1.4, y + BAR_HALF), at(0, dx, y + BAR_HALF)},
                                      colour,
                                      0,
                                      {}});
        dx += 1.4;
    };
    shapes.emplace_back(text("Norms:", {0, 0, y}, TextAnchor::left, SMALL, MUTED,
                             {NORMS_SCALE_LEFT.x, NORMS_SCALE_LEFT.dx - 1}));
    swatch(OUTER);
    label("5th\u201395th percentile");
    swatch(BAND);
    label("20th\u201380th percentile");
    shapes.emplace_back(ChartStroke{at(0, dx + 0.3, y - MEDIAN_HALF),
                                    at(0, dx + 0.3, y + MEDIAN_HALF), MEDIAN_WIDTH, MEDIAN});
    dx += 0.3;
    label("median");
    shapes.emplace_back(diamond(at(0, dx + MARKER_HALF, y), MARKER_HALF));
    dx += 2 * MARKER_HALF;
    label("this patient");
}

std::string row_description(const ChartRow& row, const Norms& norms) {
    std::string out = std::string(norms.name) + ": " + row.label + " (" + better_text(norms) + ").";
    out += " Norms: " + number_text(score_at(norms, 5)) + "% at the 5th percentile, ";
    out += number_text(score_at(norms, 20)) + "% at the 20th, ";
    out += number_text(score_at(norms, 50)) + "% at the 50th, ";
    out += number_text(score_at(norms, 80)) + "% at the 80th, ";
    out += number_text(score_at(norms, 95)) + "% at the 95th.";
    return out;
}

}  // namespace

ChartSpan scale_place(double share) {
    return {NORMS_SCALE_LEFT.x + share * (NORMS_SCALE_RIGHT.x - NORMS_SCALE_LEFT.x),
            NORMS_SCALE_LEFT.dx + share * (NORMS_SCALE_RIGHT.dx - NORMS_SCALE_LEFT.dx)};
}

NormsChart norms_chart(const GlobalScores& scores, const InterpretationFigures& figures) {
    const struct {
        ChartColumn column;
        const std::optional<double>& value;
        const std::optional<Figure>& figure;
    } columns[] = {{ChartColumn::unaided, scores.unaided, figures.unaided_better_than},
                   {ChartColumn::aided, scores.aided, figures.aided_better_than},
                   {ChartColumn::benefit, scores.benefit, figures.benefit}};
    NormsChart chart;
    for (const auto& c : columns) {
        if (!c.value || !c.figure) continue;
        const double top = KEY_HEIGHT + static_cast<double>(chart.rows.size()) * ROW_PITCH;
        chart.rows.push_back(make_row(norms_of(c.column), *c.value, *c.figure, top));
    }
    if (chart.rows.empty()) return chart;

    add_key(chart.shapes);
    for (const ChartRow& row : chart.rows) {
        add_row_shapes(chart.shapes, row);
        if (!chart.description.empty()) chart.description += '\n';
        chart.description += row_description(row, norms_of(row.column));
    }
    chart.height = chart.rows.back().top + ROW_HEIGHT;
    return chart;
}

}  // namespace orvel
