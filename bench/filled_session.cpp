/*
 * Sets the dialogs' answers before filling the app, then times one command per call on that same
 * session.
 */
#include "bench/filled_session.h"

#include "bench/painted.h"
#include "bench/rows.h"
#include "support/sample_session.h"

namespace orvel::bench {

FilledSession::FilledSession(const QString& file_name) {
    dialogs.every_path = dir.filePath(file_name);
    dialogs.every_choice = "Yes";  // each run replaces the file of the run before
    orvel::testing::fill_session(app);
}

double FilledSession::time(void (OrvelApp::*command)()) {
    dialogs.clear();
    const double start = now_ms();
    (app.*command)();
    // Taken before the failure check, which so stays out of the figure.
    const double ms = now_ms() - start;
    return dialogs.failure_shown() ? FAILED : ms;
}

}  // namespace orvel::bench
