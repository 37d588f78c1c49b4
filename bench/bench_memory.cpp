// Memory over a long session: the all-items page rebuilt 1000 times and the tab
// changed 1000 times, each painted; the growth of the resident set over them, after
// a warm-up of 50 of each. Budget: under 1 MiB per 1000.
#include <QTabWidget>

#include <unistd.h>

#include <fstream>
#include <memory>

#include "bench/app_window.h"
#include "bench/painted.h"
#include "bench/rows.h"

namespace orvel::bench {
namespace {

constexpr int WARM_UP = 50;
constexpr int CYCLES = 1000;

double resident_kib() {
    std::ifstream statm("/proc/self/statm");
    long size = 0;
    long resident = 0;
    if (!(statm >> size >> resident)) return -1;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1024.0;
}

// One rebuild of the all-items page (as opening a session or New Session makes
// it) and one change of tab, to the next of the four.
void cycle(AppWindow& window) {
    window.app._clear_items_tab();
    window.app.refresh_items_content();
    run_until_painted();
    QTabWidget* notebook = window.app.notebook;
    window.select_tab(static_cast<Tab>((notebook->currentIndex() + 1) % notebook->count()));
}

ORVEL_ROW(memory_growth,
          {
              .what = "resident set growth per 1000 rebuilds of all items and 1000 tab changes",
              .unit = "KiB",
              .runs = 1,
              .warm_up = false,
              .budgets = {max_value(1024)},
              .make =
                  [] {
                      auto window = std::make_shared<AppWindow>("all", 0);
                      Side figure{"ORVEL", [window] {
                                      window->select_tab(Tab::items);
                                      for (int i = 0; i < WARM_UP; ++i) cycle(*window);
                                      const double before = resident_kib();
                                      for (int i = 0; i < CYCLES; ++i) cycle(*window);
                                      const double after = resident_kib();
                                      return before < 0 || after < 0 ? FAILED : after - before;
                                  }};
                      return Pairing{figure, {}};
                  },
          });

}  // namespace
}  // namespace orvel::bench
