/*
 * Starts Qt, shows the splash on a root window and runs the event loop.
 */
#include <QApplication>
#include <QWidget>

#include "app/orvel_app.h"
#include "app/pdf_availability.h"
#include "app/splash.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    orvel::settle_pdf_availability();

    // Declared before app, which takes its address, so it is destroyed after app.
    QWidget root;
    orvel::show_splash(&root);
    orvel::OrvelApp app(&root);
    return QApplication::exec();
}
