// Entering the Items tab: the all-items page and the one-item-per-page page are
// cleared and built again on every entry, each beside a reference page made of as
// many plain widgets. Each run includes laying out and painting the new page, so
// that it shows what one entry to the tab costs before the next frame.
// Budget: the all-items page under 16 ms.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "gui/app/orvel_app.h"

namespace {

// The main window with the Items tab selected and its page built in `layout`.
struct ItemsWindow {
    QWidget root;
    orvel::OrvelApp app{&root};

    explicit ItemsWindow(const QString& layout) {
        app.var_form.set("A");
        app.var_layout.set(layout);
        app.var_test_type.set("both");
        root.show();
        app.notebook->setCurrentIndex(1);
        QCoreApplication::processEvents();
    }

    int page_widgets() const {
        return static_cast<int>(app.tab_items->findChildren<QWidget*>().size());
    }
};

void enter_items(benchmark::State& state, const QString& layout) {
    ItemsWindow window(layout);
    for (auto _ : state) {
        window.app.refresh_items_content();
        QCoreApplication::processEvents();
    }
    state.counters["widgets"] = window.page_widgets();
}

// As many plain widgets as the page has, in one layout, in the same window.
void reference_page(benchmark::State& state, const QString& layout) {
    ItemsWindow window(layout);
    const int widgets = window.page_widgets();
    window.app._clear_items_tab();
    QWidget* tab = window.app.tab_items;
    for (auto _ : state) {
        for (QWidget* child : tab->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            delete child;
        }
        auto* page = new QWidget;
        auto* column = new QVBoxLayout(page);
        for (int i = 1; i < widgets; ++i) column->addWidget(new QWidget);
        tab->layout()->addWidget(page);
        QCoreApplication::processEvents();
    }
    state.counters["widgets"] = widgets;
}

void BM_reference_all_items_page(benchmark::State& state) { reference_page(state, "all"); }
BENCHMARK(BM_reference_all_items_page)->Unit(benchmark::kMillisecond);

void BM_all_items_page(benchmark::State& state) { enter_items(state, "all"); }
BENCHMARK(BM_all_items_page)->Unit(benchmark::kMillisecond);

void BM_reference_paged_page(benchmark::State& state) { reference_page(state, "paged"); }
BENCHMARK(BM_reference_paged_page)->Unit(benchmark::kMillisecond);

void BM_paged_page(benchmark::State& state) { enter_items(state, "paged"); }
BENCHMARK(BM_paged_page)->Unit(benchmark::kMillisecond);

}  // namespace
