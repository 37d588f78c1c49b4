// The date-of-birth check, the age, and the date picker.
#include "app/orvel_app.h"

namespace orvel {

void OrvelApp::_on_dob_changed() {}

void OrvelApp::open_dob_calendar() {}

}  // namespace orvel
