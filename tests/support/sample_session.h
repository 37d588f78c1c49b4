// A session in progress with every value set: the patient's details, the three
// choices, both answer arrays and the three scores, so that any change shows.
#pragma once

namespace orvel {
class OrvelApp;
}

namespace orvel::testing {

void fill_session(OrvelApp& app);

}  // namespace orvel::testing
