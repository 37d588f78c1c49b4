// The chart of the scores against the norms: which rows it draws, where each
// score and each norm stands on its scale, its texts, and that every shape stays
// inside the chart at the widths the painters give it.
#include <QtTest>

#include <cmath>
#include <optional>
#include <string>

#include "core/chart/norms_chart.h"
#include "core/questionnaire/scoring.h"
#include "support/chart_helpers.h"

using namespace orvel;
using orvel::testing::columns_of;

Q_DECLARE_METATYPE(std::optional<double>)

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// The chart of these scores with their figures, as the Results page computes them.
NormsChart chart_of(std::optional<double> unaided, std::optional<double> aided,
                    std::optional<double> benefit) {
    const GlobalScores scores{unaided, aided, benefit};
    return norms_chart(scores, interpretation_figures(scores, TestType::both));
}

// The one score of `column` alone.
NormsChart chart_of_column(const QString& column, double value) {
    if (column == "unaided") return chart_of(value, std::nullopt, std::nullopt);
    if (column == "aided") return chart_of(std::nullopt, value, std::nullopt);
    return chart_of(std::nullopt, std::nullopt, value);
}

QStringList texts_of(const NormsChart& chart) {
    QStringList texts;
    for (const ChartShape& shape : chart.shapes) {
        if (const auto* text = std::get_if<ChartText>(&shape)) texts << q(text->text);
    }
    return texts;
}

const ChartText* find_text(const NormsChart& chart, const std::string& content) {
    for (const ChartShape& shape : chart.shapes) {
        const auto* text = std::get_if<ChartText>(&shape);
        if (text != nullptr && text->text == content) return text;
    }
    return nullptr;
}

// The patient's marker in a row: the one outlined fill within the row's height
// (the key's sample stands above the rows).
QList<const ChartFill*> markers_in(const NormsChart& chart, const ChartRow& row) {
    QList<const ChartFill*> found;
    for (const ChartShape& shape : chart.shapes) {
        const auto* fill = std::get_if<ChartFill>(&shape);
        if (fill == nullptr || fill->outline <= 0) continue;
        const double y = fill->points.front().y;
        if (y >= row.top && y < row.top + 2) found << fill;
    }
    return found;
}

// The height of the middle of a row's bar: that of its median line's middle.
double bar_middle(const NormsChart& chart, const ChartRow& row) {
    for (const ChartShape& shape : chart.shapes) {
        const auto* stroke = std::get_if<ChartStroke>(&shape);
        if (stroke != nullptr && stroke->from.y >= row.top && stroke->from.y < row.top + 2) {
            return (stroke->from.y + stroke->to.y) / 2;
        }
    }
    return -1;
}

// A point across the chart, in lines, for a chart `width` lines wide.
double across(const ChartPoint& p, double width) { return p.x * width + p.dx; }
double across(const ChartSpan& s, double width) { return s.x * width + s.dx; }

constexpr double EPSILON = 1e-9;

}  // namespace

class NormsChartTest : public QObject {
    Q_OBJECT

private slots:
    void rows_for_the_computed_scores_data() {
        QTest::addColumn<std::optional<double>>("unaided");
        QTest::addColumn<std::optional<double>>("aided");
        QTest::addColumn<std::optional<double>>("benefit");
        QTest::addColumn<QStringList>("columns");
        const std::optional<double> none;
        QTest::newRow("all three")
            << std::optional(63.6) << std::optional(40.2) << std::optional(23.4)
            << QStringList{"unaided", "aided", "benefit"};
        QTest::newRow("unaided alone")
            << std::optional(50.0) << none << none << QStringList{"unaided"};
        QTest::newRow("no unaided score: its row is left out")
            << none << std::optional(25.0) << none << QStringList{"aided"};
        QTest::newRow("no score at all") << none << none << none << QStringList{};
    }

    void rows_for_the_computed_scores() {
        QFETCH(std::optional<double>, unaided);
        QFETCH(std::optional<double>, aided);
        QFETCH(std::optional<double>, benefit);
        QFETCH(QStringList, columns);
        const NormsChart chart = chart_of(unaided, aided, benefit);
        QCOMPARE(columns_of(chart), columns);
        QCOMPARE(chart.empty(), columns.isEmpty());
        if (columns.isEmpty()) {
            QCOMPARE(chart.height, 0.0);
            QVERIFY(chart.shapes.empty());
            QVERIFY(chart.description.empty());
            return;
        }
        // Rows stack top to bottom at one pitch, each with its own marker.
        for (std::size_t i = 0; i < chart.rows.size(); ++i) {
            QCOMPARE(markers_in(chart, chart.rows[i]).size(), 1);
            if (i > 0) {
                QCOMPARE(chart.rows[i].top - chart.rows[i - 1].top,
                         chart.rows[1].top - chart.rows[0].top);
            }
        }
        QVERIFY(chart.height > chart.rows.back().top);
        // Each row's name and its label, once.
        for (const ChartRow& row : chart.rows) QCOMPARE(texts_of(chart).count(q(row.label)), 1);
    }

    // A score without its figure (or a figure without its score) draws nothing.
    void a_score_needs_its_figure() {
        const GlobalScores scores{60.0, 30.0, 30.0};
        InterpretationFigures figures = interpretation_figures(scores, TestType::both);
        figures.aided_better_than.reset();
        QCOMPARE(columns_of(norms_chart(scores, figures)), (QStringList{"unaided", "benefit"}));
        const GlobalScores unaided_only{60.0, std::nullopt, std::nullopt};
        QCOMPARE(
            columns_of(norms_chart(unaided_only, interpretation_figures(scores, TestType::both))),
            QStringList{"unaided"});
    }

    void marker_positions_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<double>("share");  // along the scale
        QTest::addColumn<QString>("clamp");
        // Scores run from 0 to 100; the benefit over its norms, -5 to 67.
        QTest::newRow("unaided at the median's anchor") << "unaided" << 70.0 << 0.70 << "none";
        QTest::newRow("unaided at the 20th's anchor") << "unaided" << 54.0 << 0.54 << "none";
        QTest::newRow("unaided between anchors") << "unaided" << 62.5 << 0.625 << "none";
        QTest::newRow("unaided below the first anchor") << "unaided" << 30.0 << 0.30 << "none";
        QTest::newRow("unaided, the highest score") << "unaided" << 99.0 << 0.99 << "none";
        QTest::newRow("aided, the lowest score") << "aided" << 1.0 << 0.01 << "none";
        QTest::newRow("aided between anchors") << "aided" << 38.0 / 3.0 << 0.38 / 3.0 << "none";
        QTest::newRow("benefit at the median's anchor") << "benefit" << 35.0 << 40.0 / 72 << "none";
        QTest::newRow("benefit between anchors") << "benefit" << 20.0 << 25.0 / 72 << "none";
        QTest::newRow("benefit at the first anchor") << "benefit" << -5.0 << 0.0 << "none";
        QTest::newRow("benefit at the last anchor") << "benefit" << 67.0 << 1.0 << "none";
        QTest::newRow("benefit below the scale, held at its end")
            << "benefit" << -10.0 << 0.0 << "low";
        QTest::newRow("benefit above the scale, held at its end")
            << "benefit" << 78.0 + 1.0 / 3.0 << 1.0 << "high";
    }

    void marker_positions() {
        QFETCH(QString, column);
        QFETCH(double, value);
        QFETCH(double, share);
        QFETCH(QString, clamp);
        const NormsChart chart = chart_of_column(column, value);
        QCOMPARE(chart.rows.size(), std::size_t{1});
        const ChartRow& row = chart.rows[0];
        QCOMPARE(row.value, value);
        QVERIFY2(std::abs(row.marker - share) < EPSILON, qPrintable(QString::number(row.marker)));
        const ChartClamp expected = clamp == "low"    ? ChartClamp::low
                                    : clamp == "high" ? ChartClamp::high
                                                      : ChartClamp::none;
        QCOMPARE(row.clamp, expected);

        // The marker: a diamond centred on its place, or beyond an end a triangle
        // whose tip points out of the scale.
        const QList<const ChartFill*> markers = markers_in(chart, row);
        QCOMPARE(markers.size(), 1);
        const ChartFill& marker = *markers[0];
        const ChartSpan place = scale_place(row.marker);
        for (const ChartPoint& p : marker.points) QCOMPARE(p.x, place.x);
        double least = 1e9;
        double most = -1e9;
        for (const ChartPoint& p : marker.points) {
            least = std::min(least, p.dx - place.dx);
            most = std::max(most, p.dx - place.dx);
        }
        if (expected == ChartClamp::none) {
            QCOMPARE(marker.points.size(), std::size_t{4});
            QVERIFY(std::abs(least + most) < EPSILON);  // centred
        } else {
            QCOMPARE(marker.points.size(), std::size_t{3});
            const double tip = marker.points[0].dx - place.dx;
            QVERIFY(expected == ChartClamp::low ? tip == least && tip < 0 : tip == most && tip > 0);
        }
    }

    void norms_on_each_scale_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<QList<double>>(
            "values");  // the scale's ends, then 5th, 20th, 50th, 80th, 95th
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("better");
        QTest::newRow("unaided") << "unaided" << QList<double>{0, 100, 38, 54, 70, 86, 99}
                                 << QStringList{"0%", "100%", "54", "70", "86"}
                                 << "lower is better";
        QTest::newRow("aided") << "aided" << QList<double>{0, 100, 10, 18, 33, 51, 82}
                               << QStringList{"0%", "100%", "18", "33", "51"} << "lower is better";
        QTest::newRow("benefit") << "benefit" << QList<double>{-5, 67, -5, 16, 35, 50, 67}
                                 << QStringList{"-5%", "67%", "16", "35", "50"}
                                 << "higher is better";
    }

    void norms_on_each_scale() {
        QFETCH(QString, column);
        QFETCH(QList<double>, values);
        QFETCH(QStringList, ticks);
        QFETCH(QString, better);
        const NormsChart chart = chart_of_column(column, 40.0);
        const ChartRow& row = chart.rows.at(0);
        QCOMPARE(row.scale_from, values[0]);
        QCOMPARE(row.scale_to, values[1]);
        auto share = [&](double v) { return (v - values[0]) / (values[1] - values[0]); };
        const QList<double> got = {row.outer_from, row.band_from, row.median, row.band_to,
                                   row.outer_to};
        for (int i = 0; i < got.size(); ++i) {
            QVERIFY2(std::abs(got[i] - share(values[i + 2])) < EPSILON,
                     qPrintable(QString::number(i)));
        }
        // The scale's ends at them; the scores at the 20th, 50th and 80th percentiles
        // centred under their places.
        const QStringList texts = texts_of(chart);
        for (const QString& tick : ticks) QVERIFY2(texts.contains(tick), qPrintable(tick));
        for (int i = 0; i < 3; ++i) {
            const ChartText* tick = find_text(chart, ticks[2 + i].toStdString());
            QCOMPARE(tick->anchor, TextAnchor::centre);
            QCOMPARE(tick->at.x, scale_place(share(values[3 + i])).x);
        }
        QCOMPARE(find_text(chart, ticks[0].toStdString())->anchor, TextAnchor::left);
        QCOMPARE(find_text(chart, ticks[1].toStdString())->anchor, TextAnchor::right);
        // Which way is better, in words and by a pointer towards the better end.
        QVERIFY(texts.contains(better));
        int pointers = 0;
        for (const ChartShape& shape : chart.shapes) {
            const auto* fill = std::get_if<ChartFill>(&shape);
            if (fill == nullptr || fill->outline > 0 || fill->points.size() != 3) continue;
            const double tip = fill->points[0].dx;
            const double back = fill->points[1].dx;
            QCOMPARE(tip < back, better.startsWith("lower"));
            ++pointers;
        }
        QCOMPARE(pointers, 1);
    }

    void labels_data() {
        QTest::addColumn<QString>("column");
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("label");
        // The value with one decimal, as the value lines; the figure as the sentences.
        QTest::newRow("interpolated figure")
            << "unaided" << 63.6 << "63.6%: better than 63.7% of users";
        QTest::newRow("a whole figure from a clamped percentile")
            << "unaided" << 30.0 << "30.0%: better than 95% of users";
        QTest::newRow("rounded to one decimal")
            << "aided" << 38.0 / 3.0 << "12.7%: better than 90.0% of users";
        QTest::newRow("negative benefit")
            << "benefit" << -10.0 << "-10.0%: better than 5% of users";
        QTest::newRow("benefit just below zero")
            << "benefit" << -0.04 << "-0.0%: better than 8.5% of users";
    }

    void labels() {
        QFETCH(QString, column);
        QFETCH(double, value);
        QFETCH(QString, label);
        const NormsChart chart = chart_of_column(column, value);
        QCOMPARE(q(chart.rows.at(0).label), label);
        const ChartText* text = find_text(chart, label.toStdString());
        QVERIFY(text != nullptr);
        QCOMPARE(text->anchor, TextAnchor::left);
        QCOMPARE(text->at.y, bar_middle(chart, chart.rows[0]));  // level with the bar
    }

    // Every figure the chart draws: the patient's, and the norms at the ends of both
    // bands and at the median.
    void description_carries_the_figures() {
        const NormsChart chart = chart_of(38.0 / 3.0, std::nullopt, -10.0);
        QCOMPARE(q(chart.description),
                 QString("Unaided: 12.7%: better than 95% of users (lower is better). "
                         "Norms: 38% at the 5th percentile, 54% at the 20th, 70% at the 50th, "
                         "86% at the 80th, 99% at the 95th.\n"
                         "Benefit: -10.0%: better than 5% of users (higher is better). "
                         "Norms: -5% at the 5th percentile, 16% at the 20th, 35% at the 50th, "
                         "50% at the 80th, 67% at the 95th."));
    }

    // At the widths the painters give it (the report's page, the smallest and the
    // widest Results page), every shape lies inside the chart and every text's room
    // ends inside it.
    void everything_inside_the_chart_data() {
        QTest::addColumn<double>("width");  // in lines
        QTest::newRow("report page") << 532.0 / 14;
        QTest::newRow("smallest window") << 45.0;
        QTest::newRow("full HD") << 64.0;
    }

    void everything_inside_the_chart() {
        QFETCH(double, width);
        for (const NormsChart& chart :
             {chart_of(91.0, 38.0 / 3.0, 78.0 + 1.0 / 3.0), chart_of(1.0, 99.0, -98.0)}) {
            auto inside = [&](const ChartPoint& p) {
                const double x = across(p, width);
                return x >= -EPSILON && x <= width + EPSILON && p.y >= 0 && p.y <= chart.height;
            };
            for (const ChartShape& shape : chart.shapes) {
                if (const auto* fill = std::get_if<ChartFill>(&shape)) {
                    for (const ChartPoint& p : fill->points) QVERIFY(inside(p));
                } else if (const auto* stroke = std::get_if<ChartStroke>(&shape)) {
                    QVERIFY(inside(stroke->from) && inside(stroke->to));
                } else {
                    const auto& text = std::get<ChartText>(shape);
                    QVERIFY2(inside(text.at), text.text.c_str());
                    const double room = across(text.room, width);
                    QVERIFY2(room > 0, text.text.c_str());
                    const double left =
                        across(text.at, width) - (text.anchor == TextAnchor::centre  ? room / 2
                                                  : text.anchor == TextAnchor::right ? room
                                                                                     : 0);
                    QVERIFY2(left >= -EPSILON && left + room <= width + EPSILON, text.text.c_str());
                }
            }
        }
    }
};

QTEST_APPLESS_MAIN(NormsChartTest)
#include "test_norms_chart.moc"
