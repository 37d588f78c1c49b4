// Helpers of the tests of the chart of the scores against the norms: its rows by
// column, and how to find a patient marker in a picture of it.
#pragma once

#include <QString>
#include <QStringList>

#include "core/chart/norms_chart.h"

namespace orvel::testing {

// The columns of the chart's rows, top to bottom, as "unaided", "aided", "benefit".
inline QStringList columns_of(const NormsChart& chart) {
    QStringList names;
    for (const ChartRow& row : chart.rows) {
        switch (row.column) {
            case ChartColumn::unaided:
                names << "unaided";
                break;
            case ChartColumn::aided:
                names << "aided";
                break;
            case ChartColumn::benefit:
                names << "benefit";
                break;
        }
    }
    return names;
}

// Whether a pixel has a patient marker's colour. `colour` is a QColor; the template
// keeps this header free of the GUI module, for the widget-free tests.
template <typename Colour>
bool is_marker_colour(const Colour& colour) {
    return colour.red() > 180 && colour.green() < 110 && colour.blue() < 60;
}

// How far to move from a marker's middle, in the picture's units, to sample its
// colour: a marker beyond an end of the scale is a triangle at that end, whose
// middle lies off its tip, so look inward.
inline double inward(ChartClamp clamp) {
    switch (clamp) {
        case ChartClamp::high:
            return -2;
        case ChartClamp::low:
            return 2;
        case ChartClamp::none:
            break;
    }
    return 0;
}

}  // namespace orvel::testing
