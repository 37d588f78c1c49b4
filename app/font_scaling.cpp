// Page fonts that follow the window size, and the Patient tab's tooltip.
#include "app/orvel_app.h"

namespace orvel {

void OrvelApp::_watch_configure_events() {}

void OrvelApp::_watch_notebook_pointer() {}

void OrvelApp::on_resize() {}

void OrvelApp::_apply_resize() {}

void OrvelApp::_on_notebook_hover(QPoint /*position*/) {}

}  // namespace orvel
