// Start-up of the application object, beside a minimal Qt window with four tabs.
#include <benchmark/benchmark.h>

#include <QTabWidget>
#include <QWidget>

#include "app/orvel_app.h"

namespace {

void BM_reference_four_tab_window(benchmark::State& state) {
    for (auto _ : state) {
        QWidget root;
        auto* tabs = new QTabWidget(&root);
        for (const char* name : {"Patient", "Items", "Results", "Open"}) {
            tabs->addTab(new QWidget, name);
        }
        root.resize(950, 650);
        benchmark::DoNotOptimize(tabs);
    }
}
BENCHMARK(BM_reference_four_tab_window)->Unit(benchmark::kMillisecond);

void BM_start_up(benchmark::State& state) {
    for (auto _ : state) {
        QWidget root;
        orvel::OrvelApp app(&root);
        benchmark::DoNotOptimize(app.notebook);
    }
}
BENCHMARK(BM_start_up)->Unit(benchmark::kMillisecond);

}  // namespace
