// "Save as PDF...": the report of the session in progress.
#include "app/orvel_app.h"

namespace orvel {

void OrvelApp::save_as_pdf() {}

}  // namespace orvel
