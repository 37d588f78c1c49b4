// The Results page's chart of the scores against the norms: it paints the chart's
// description (core/chart/norms_chart.h) with QPainter, in its own font.
#pragma once

#include <QWidget>

#include "core/chart/norms_chart.h"

namespace orvel {

class NormsChartView : public QWidget {
public:
    explicit NormsChartView(QWidget* parent = nullptr);

    // Shows `chart`; an empty one hides the view.
    void set_chart(NormsChart chart);
    const NormsChart& chart() const { return chart_; }

    // The height of a line of the chart at its font, in pixels. The view asks for
    // the chart's height in these lines and draws smaller where it gets less, down
    // to MIN_SCALE of it.
    double line_height() const;
    static constexpr double MIN_SCALE = 0.7;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    // The view with the keyboard focus shows a frame around it.
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    static constexpr int FOCUS_FRAME = 2;  // pixels
    NormsChart chart_;
};

}  // namespace orvel
