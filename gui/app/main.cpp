/*
 * Runs the start-up steps in a fixed order around one root widget, then hands control to the Qt
 * event loop.
 */
#include <QApplication>
#include <QWidget>

#include "core/report/pdf_availability.h"
#include "gui/app/accessible_roles.h"
#include "gui/app/orvel_app.h"
#include "gui/app/splash.h"
#include "gui/app/style.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    orvel::settle_pdf_availability();
    orvel::install_accessible_roles();  // before the splash window shows
    orvel::use_themed_style();          // the splash window's colours too

    // Declared before `app` so that it outlives it: the destructor of `app` deletes the notebook,
    // a child of this widget.
    QWidget root;
    orvel::show_splash(&root);
    orvel::OrvelApp app(&root);
    orvel::prepare_to_show(&root);
    return QApplication::exec();
}
