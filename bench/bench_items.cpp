// Entering the Items tab from the Patient tab, until the page is painted: the page
// built on the first entry is shown again with the arrays. Beside it: as many plain
// widgets built into the tab in the same way, and for the all-items page the Tk
// build of the same page (bench/reference/tk_pages.py). A row of its own gives the
// entry that builds the all-items page anew, as after Open or New Session.
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWidget>

#include <memory>

#include "bench/app_window.h"
#include "bench/painted.h"
#include "bench/rows.h"
#include "bench/tk_reference.h"

namespace orvel::bench {
namespace {

constexpr int PATIENT_TAB = 0;
constexpr int ITEMS_TAB = 1;

// The program's page: the Patient tab painted, then the Items tab selected.
Side program_page(const std::shared_ptr<AppWindow>& window) {
    return {"ORVEL", [window] {
                window->raise();
                window->select_tab(PATIENT_TAB);
                return window->select_tab(ITEMS_TAB);
            }};
}

// As many plain widgets as the program's page has, in one column, built into the
// Items tab of a window whose dispatch leaves the tab empty (no layout chosen).
Side plain_widgets(const QString& layout, int x) {
    auto window = std::make_shared<AppWindow>(layout, x);
    window->select_tab(ITEMS_TAB);
    const int widgets = window->items_widgets();
    window->select_tab(PATIENT_TAB);
    window->app.var_layout.set("");
    return {"as many plain widgets", [window, widgets] {
                window->raise();
                window->select_tab(PATIENT_TAB);
                const double start = now_ms();
                window->app.notebook->setCurrentIndex(ITEMS_TAB);  // empties the tab
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                for (int i = 1; i < widgets; ++i) column->addWidget(new QWidget);
                window->app.tab_items->layout()->addWidget(page);
                run_until_painted();
                return now_ms() - start;
            }};
}

// The program's all-items page built anew on the entry: the page in the tab goes
// first, as opening a session or New Session drops it.
Side program_page_built_anew(const std::shared_ptr<AppWindow>& window) {
    return {"ORVEL", [window] {
                window->raise();
                window->select_tab(PATIENT_TAB);
                window->app._clear_items_tab();
                return window->select_tab(ITEMS_TAB);
            }};
}

Side tk_page() {
    auto tk = std::make_shared<TkReference>();
    return {"Tk build of the page", [tk] {
                const std::vector<double> ms = tk->ask("items");
                return ms.size() == 1 ? ms[0] : FAILED;
            }};
}

ORVEL_ROW(entering_items_all,
          {
              .what = "entering Items, all items, \"both\", until painted",
              .runs = 15,
              .budgets = {max_value(16), faster_than("Tk build of the page", 5)},
              .make =
                  [] {
                      auto window = std::make_shared<AppWindow>("all", 0);
                      return Pairing{program_page(window), {plain_widgets("all", 960), tk_page()}};
                  },
          });

ORVEL_ROW(building_items_all,
          {
              .what = "entering Items, all items, \"both\", the page built anew, until painted",
              .runs = 15,
              .budgets = {},
              .make =
                  [] {
                      auto window = std::make_shared<AppWindow>("all", 0);
                      return Pairing{program_page_built_anew(window),
                                     {plain_widgets("all", 960), tk_page()}};
                  },
          });

ORVEL_ROW(entering_items_paged,
          {
              .what = "entering Items, one item per page, \"both\", until painted",
              .runs = 15,
              .budgets = {max_value(8)},
              .make =
                  [] {
                      auto window = std::make_shared<AppWindow>("paged", 0);
                      return Pairing{program_page(window), {plain_widgets("paged", 960)}};
                  },
          });

}  // namespace
}  // namespace orvel::bench
