// The keyboard shortcuts of the session commands, active anywhere in the main
// window; each command's button names its shortcut in its tooltip.
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>
#include <QWidget>

#include "gui/app/orvel_app.h"

namespace orvel {
namespace {

struct Command {
    const char* keys;
    const char* button;  // objectName of the command's button
    const char* tooltip;
    void (OrvelApp::*run)();
};

const Command COMMANDS[] = {
    {"Ctrl+S", "btn_save", "Save the session to its file", &OrvelApp::save_file_quick},
    {"Ctrl+Shift+S", "btn_save_as", "Save the session to a new file", &OrvelApp::save_file_as},
    {"Ctrl+O", "btn_browse_load", "Open a saved session", &OrvelApp::load_file_from_dialog},
    {"Ctrl+P", "btn_save_pdf", "Save the report as a PDF file", &OrvelApp::save_as_pdf},
    {"Ctrl+N", "btn_new_session", "Start an empty session for the next patient",
     &OrvelApp::new_session},
};

}  // namespace

void OrvelApp::_add_shortcuts() {
    for (const Command& command : COMMANDS) {
        const QKeySequence keys(command.keys);
        auto* shortcut = new QShortcut(keys, root);
        shortcut->setContext(Qt::WindowShortcut);
        QObject::connect(shortcut, &QShortcut::activated, lifetime(),
                         [this, run = command.run] { (this->*run)(); });
        if (auto* button = root->findChild<QPushButton*>(command.button)) {
            button->setToolTip(
                QString("%1 (%2)").arg(command.tooltip, keys.toString(QKeySequence::NativeText)));
        }
    }
}

}  // namespace orvel
