// The Results chart drawn into the report with the PDF writer's vector shapes.
#pragma once

#ifdef ORVEL_WITH_PDF

#include "core/chart/norms_chart.h"
#include "core/report/pdf_writer.h"

namespace orvel {

// Where the chart goes on the page, in points: its box's left edge and top (above
// the page's bottom edge), its width, the height of one of its lines and the size
// of its normal text.
struct ChartBox {
    double left = 0;
    double top = 0;
    double width = 0;
    double line = 0;
    double text_size = 0;
};

// Draws every shape of `chart` in Helvetica, in order; the fill colour is black
// again afterwards.
void draw_chart(PdfWriter& writer, const NormsChart& chart, const ChartBox& box);

}  // namespace orvel

#endif  // ORVEL_WITH_PDF
