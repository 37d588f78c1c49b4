// One rescale of the page fonts from the start size to twice it, with the
// all-items page built: the fonts set on every widget and the relayout they cause.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/app/orvel_app.h"

#include <vector>

namespace {

void BM_rescale_to_twice_the_start_size(benchmark::State& state) {
    QWidget root;
    orvel::OrvelApp app(&root);
    root.show();
    app.var_form.set("A");
    app.var_layout.set("all");
    app.var_test_type.set("both");
    app.notebook->setCurrentIndex(1);
    QApplication::processEvents();
    for (auto _ : state) {
        state.PauseTiming();
        root.resize(950, 650);
        app._apply_resize();
        QApplication::processEvents();
        root.resize(1900, 1300);
        QApplication::processEvents();
        state.ResumeTiming();
        app._apply_resize();
        QApplication::processEvents();
    }
    if (app.font_label.size() != 26) state.SkipWithError("the fonts did not follow");
}
BENCHMARK(BM_rescale_to_twice_the_start_size)->Unit(benchmark::kMillisecond);

// The same number of plain labels, each given a font twice the size.
void BM_reference_rescale_to_twice_the_start_size(benchmark::State& state) {
    QWidget root;
    auto* layout = new QVBoxLayout(&root);
    std::vector<QLabel*> labels;
    for (int i = 0; i < 102; ++i) {
        labels.push_back(new QLabel(QString("Label %1").arg(i)));
        layout->addWidget(labels.back());
    }
    root.show();
    QApplication::processEvents();
    QFont small("Segoe UI", 13);
    QFont large("Segoe UI", 26);
    for (auto _ : state) {
        state.PauseTiming();
        for (QLabel* label : labels) label->setFont(small);
        QApplication::processEvents();
        state.ResumeTiming();
        for (QLabel* label : labels) label->setFont(large);
        QApplication::processEvents();
    }
}
BENCHMARK(BM_reference_rescale_to_twice_the_start_size)->Unit(benchmark::kMillisecond);

}  // namespace
