// A window of the program holding a full "both" administration, whose file dialogs
// all answer one file in a folder of its own: where the Save, open and Save as PDF
// figures run.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <QWidget>

#include "gui/app/orvel_app.h"
#include "support/fake_dialogs.h"

namespace orvel::bench {

struct FilledSession {
    QTemporaryDir dir;
    orvel::testing::FakeDialogs dialogs;
    QWidget root;
    OrvelApp app{&root, &dialogs};

    // The dialogs answer `file_name` in `dir`.
    explicit FilledSession(const QString& file_name);

    // Runs `command`; its milliseconds, or FAILED when it showed a failure.
    double time(void (OrvelApp::*command)());
};

}  // namespace orvel::bench
