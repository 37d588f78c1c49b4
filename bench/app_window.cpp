/*
 * Sets up the program's window and drives it for timing, waiting for the paint after showing,
 * raising or changing tab.
 */
#include "bench/app_window.h"

#include <QTabWidget>

#include "bench/painted.h"

namespace orvel::bench {

AppWindow::AppWindow(const QString& layout, int x) {
    // Chosen before show, so the first paint already has them.
    app.var_form.set("A");
    app.var_layout.set(layout);
    app.var_test_type.set("both");
    root.move(x, 0);
    root.show();
    run_until_painted();
}

void AppWindow::raise() {
    root.raise();
    run_until_painted();
}

double AppWindow::select_tab(Tab tab) {
    const double start = now_ms();
    app.notebook->setCurrentIndex(tab_index(tab));
    run_until_painted();
    return now_ms() - start;
}

int AppWindow::items_widgets() const {
    // findChildren searches recursively, so nested widgets count too, but not the page itself.
    return static_cast<int>(app.tab_items->findChildren<QWidget*>().size());
}

}  // namespace orvel::bench
