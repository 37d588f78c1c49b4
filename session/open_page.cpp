// The Open page and the opening of a saved session.
#include "app/orvel_app.h"
#include "app/page_card.h"
#include "session/session_record.h"

namespace orvel {

void OrvelApp::_build_load_tab() { make_page_card(tab_load, bg_color); }

void OrvelApp::load_file_from_dialog() {}

void OrvelApp::apply_state(const SessionRecord& /*state*/) {}

}  // namespace orvel
