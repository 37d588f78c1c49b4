// Entering the Items tab from the Patient tab, until the page is painted, in every
// way a clinic enters it: the first entry of a session (a window that never showed
// the tab), the re-entry that shows the page built before, and the entries after a
// change that builds the page anew (layout, test type, a session opened, New
// Session). Where the entry drops the old page itself (a change of layout or test
// type), dropping it is on the clock; opening and New Session drop it in their own
// command, before it.
//
// Beside each: as many plain widgets built into the tab in the same way, and for the
// all-items page the Tk build (bench/reference/tk_pages.py), which drops and builds
// its page on every entry.
#include <QDir>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <memory>

#include "bench/app_window.h"
#include "bench/painted.h"
#include "bench/rows.h"
#include "bench/tk_reference.h"
#include "support/sample_session.h"

namespace orvel::bench {
namespace {

// A program window, made again when a run asks for a fresh one.
struct EntryWindow {
    QString layout;
    std::unique_ptr<AppWindow> window;
    QTemporaryDir dir;  // the session file that the "opened" entries open

    explicit EntryWindow(const QString& chosen_layout)
        : layout(chosen_layout), window(std::make_unique<AppWindow>(layout, 0)) {}
    OrvelApp& app() { return window->app; }
};

// What happens, off the clock, before the entry of one run; the Patient tab is
// shown and painted afterwards.
using Before = std::function<void(EntryWindow&)>;

Side entry(const QString& layout, Before before) {
    auto state = std::make_shared<EntryWindow>(layout);
    return {"ORVEL", [state, before] {
                if (before) before(*state);
                AppWindow& window = *state->window;
                window.raise();
                window.select_tab(Tab::patient);
                return window.select_tab(Tab::items);
            }};
}

// A window that has never shown the Items tab: the first entry of a session. The
// window of the last run goes first.
void fresh_window(EntryWindow& state) {
    state.window.reset();
    state.window = std::make_unique<AppWindow>(state.layout, 0);
}

// The Items tab entered with the choices made now, and left again.
void items_shown(EntryWindow& state) {
    state.window->select_tab(Tab::patient);
    state.window->select_tab(Tab::items);
    state.window->select_tab(Tab::patient);
}

// The page of the other layout shown, then the row's layout chosen again.
void other_layout_shown(EntryWindow& state) {
    OrvelApp& app = state.app();
    app.var_layout.set(state.layout == "all" ? "paged" : "all");
    items_shown(state);
    app.var_layout.set(state.layout);
}

// The page for "unaided" shown, then "both" chosen again.
void other_test_type_shown(EntryWindow& state) {
    OrvelApp& app = state.app();
    app.var_test_type.set("unaided");
    items_shown(state);
    app.var_test_type.set("both");
}

// The page shown, then a saved session of the row's layout opened.
void session_opened(EntryWindow& state) {
    OrvelApp& app = state.app();
    const QString path = QDir(state.dir.path()).filePath("Moreau.ORV");
    if (!QFile::exists(path)) {
        orvel::testing::fill_session(app);
        app.var_layout.set(state.layout);
        app.current_file = path;
        app.save_file_quick();
    }
    items_shown(state);
    app._mark_in_step_with_file();
    state.window->dialogs.every_path = path;
    app.load_file_from_dialog();
}

// The page shown, then New Session and the three choices made again.
void new_session(EntryWindow& state) {
    OrvelApp& app = state.app();
    items_shown(state);
    app._mark_in_step_with_file();
    app.new_session();
    app.var_form.set("A");
    app.var_layout.set(state.layout);
    app.var_test_type.set("both");
}

// As many plain widgets as the program's page has, in one column, built into the
// Items tab of a window whose dispatch leaves the tab empty (no layout chosen).
Side plain_widgets(const QString& layout, int x) {
    auto window = std::make_shared<AppWindow>(layout, x);
    window->select_tab(Tab::items);
    const int widgets = window->items_widgets();
    window->select_tab(Tab::patient);
    window->app.var_layout.set("");
    return {"as many plain widgets", [window, widgets] {
                window->raise();
                window->select_tab(Tab::patient);
                const double start = now_ms();
                window->app.notebook->setCurrentIndex(tab_index(Tab::items));  // empties the tab
                auto* page = new QWidget;
                auto* column = new QVBoxLayout(page);
                for (int i = 1; i < widgets; ++i) column->addWidget(new QWidget);
                window->app.tab_items->layout()->addWidget(page);
                run_until_painted();
                return now_ms() - start;
            }};
}

constexpr const char* TK = "Tk build of the page";

Side tk_page() {
    auto tk = std::make_shared<TkReference>();
    return {TK, [tk] {
                const std::vector<double> ms = tk->ask("items");
                return ms.size() == 1 ? ms[0] : FAILED;
            }};
}

Pairing all_items(Before before) {
    return Pairing{entry("all", std::move(before)), {plain_widgets("all", 960), tk_page()}};
}

Pairing paged(Before before) {
    return Pairing{entry("paged", std::move(before)), {plain_widgets("paged", 960)}};
}

const std::vector<Budget> ALL_BUDGETS = {max_value(16), faster_than(TK, 5)};
const std::vector<Budget> PAGED_BUDGETS = {max_value(8)};

#define ALL_ITEMS "entering Items, all items, \"both\", "
#define PAGED "entering Items, one item per page, \"both\", "

ORVEL_ROW(items_all_first_entry, {
                                     .what = ALL_ITEMS "the first entry of a session",
                                     .runs = 15,
                                     .budgets = ALL_BUDGETS,
                                     .make = [] { return all_items(fresh_window); },
                                 });

ORVEL_ROW(entering_items_all, {
                                  .what = ALL_ITEMS "again, the page built before",
                                  .runs = 15,
                                  .budgets = ALL_BUDGETS,
                                  .make = [] { return all_items(nullptr); },
                              });

ORVEL_ROW(items_all_after_layout, {
                                      .what = ALL_ITEMS "after a change of layout",
                                      .runs = 15,
                                      .budgets = ALL_BUDGETS,
                                      .make = [] { return all_items(other_layout_shown); },
                                  });

ORVEL_ROW(items_all_after_test_type, {
                                         .what = ALL_ITEMS "after a change of test type",
                                         .runs = 15,
                                         .budgets = ALL_BUDGETS,
                                         .make = [] { return all_items(other_test_type_shown); },
                                     });

ORVEL_ROW(items_all_after_open, {
                                    .what = ALL_ITEMS "after a session was opened",
                                    .runs = 15,
                                    .budgets = ALL_BUDGETS,
                                    .make = [] { return all_items(session_opened); },
                                });

ORVEL_ROW(items_all_after_new_session, {
                                           .what = ALL_ITEMS "after New Session",
                                           .runs = 15,
                                           .budgets = ALL_BUDGETS,
                                           .make = [] { return all_items(new_session); },
                                       });

ORVEL_ROW(items_paged_first_entry, {
                                       .what = PAGED "the first entry of a session",
                                       .runs = 15,
                                       .budgets = PAGED_BUDGETS,
                                       .make = [] { return paged(fresh_window); },
                                   });

ORVEL_ROW(entering_items_paged, {
                                    .what = PAGED "again, the page built before",
                                    .runs = 15,
                                    .budgets = PAGED_BUDGETS,
                                    .make = [] { return paged(nullptr); },
                                });

ORVEL_ROW(items_paged_after_layout, {
                                        .what = PAGED "after a change of layout",
                                        .runs = 15,
                                        .budgets = PAGED_BUDGETS,
                                        .make = [] { return paged(other_layout_shown); },
                                    });

ORVEL_ROW(items_paged_after_test_type, {
                                           .what = PAGED "after a change of test type",
                                           .runs = 15,
                                           .budgets = PAGED_BUDGETS,
                                           .make = [] { return paged(other_test_type_shown); },
                                       });

ORVEL_ROW(items_paged_after_open, {
                                      .what = PAGED "after a session was opened",
                                      .runs = 15,
                                      .budgets = PAGED_BUDGETS,
                                      .make = [] { return paged(session_opened); },
                                  });

ORVEL_ROW(items_paged_after_new_session, {
                                             .what = PAGED "after New Session",
                                             .runs = 15,
                                             .budgets = PAGED_BUDGETS,
                                             .make = [] { return paged(new_session); },
                                         });

}  // namespace
}  // namespace orvel::bench
