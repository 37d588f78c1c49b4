// The main window of the program, shown at `x` on the top edge of the display with
// form A, `layout` and "both" chosen and the Patient tab painted: where the GUI
// figures run. Each side of a row has a window of its own, side by side; before each
// run a side raises its window, so that it paints unhidden.
#pragma once

#include <QString>
#include <QWidget>

#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"

namespace orvel::bench {

struct AppWindow {
    orvel::testing::FakeDialogs dialogs;
    QWidget root;
    OrvelApp app{&root, &dialogs};

    AppWindow(const QString& layout, int x);

    // Raises the window and waits until it is painted.
    void raise();
    // Selects `tab` and returns the milliseconds until the frame is painted.
    double select_tab(Tab tab);
    // Widgets of the Items tab's page.
    int items_widgets() const;
};

}  // namespace orvel::bench
