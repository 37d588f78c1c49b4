// Start-up to a running event loop (without the splash window's one-second wait),
// beside a minimal Qt window with a four-tab QTabWidget.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include "gui/app/orvel_app.h"

namespace {

void BM_reference_start_up(benchmark::State& state) {
    for (auto _ : state) {
        QWidget root;
        auto* layout = new QVBoxLayout(&root);
        auto* tabs = new QTabWidget;
        layout->addWidget(tabs);
        for (const char* name : {"Patient", "Items", "Results", "Open"}) {
            tabs->addTab(new QWidget, name);
        }
        root.resize(950, 650);
        root.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_reference_start_up)->Unit(benchmark::kMillisecond);

void BM_start_up(benchmark::State& state) {
    for (auto _ : state) {
        QWidget root;
        orvel::OrvelApp app(&root);
        root.show();
        QApplication::processEvents();
    }
}
BENCHMARK(BM_start_up)->Unit(benchmark::kMillisecond);

}  // namespace
