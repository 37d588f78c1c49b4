// The all-items page: every item of the current form on one scrolling page.
#include "app/orvel_app.h"

namespace orvel {

void OrvelApp::show_items_all() { mode = "all"; }

void OrvelApp::_copy_all_page_answers_to_arrays() {}

}  // namespace orvel
