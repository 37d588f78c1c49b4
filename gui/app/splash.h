// The window shown for one second while the program starts.
#pragma once

#include <QPoint>
#include <QSize>

class QWidget;

namespace orvel {

inline constexpr int SPLASH_MILLISECONDS = 1000;

// Hides `root`, shows the splash window and starts the timer that closes it and
// shows `root` again.
void show_splash(QWidget* root);

// Does now, while the splash window is up, what showing the hidden `root` would
// otherwise do when the splash closes: polishing every widget, laying out every
// page and making the native window. Showing it then only maps it.
void prepare_to_show(QWidget* root);

// Top-left corner that centres a window of `window` size on a screen of `screen`
// size, the divisions rounding toward minus infinity.
QPoint splash_origin(QSize screen, QSize window);

}  // namespace orvel
