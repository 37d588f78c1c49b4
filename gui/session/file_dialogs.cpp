// Where the file dialogs start: by the session's own file, else where the user
// last chose a file in this run, else in the documents folder. Never in the
// working directory, and nothing is remembered from one run to the next.
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "gui/app/orvel_app.h"

namespace orvel {
namespace {

QString folder_of(const QString& path) { return QFileInfo(path).absolutePath(); }

bool is_folder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

QString OrvelApp::_dialog_folder() const {
    if (current_file && !current_file->isEmpty() && is_folder(folder_of(*current_file))) {
        return folder_of(*current_file);
    }
    if (is_folder(last_dialog_folder)) return last_dialog_folder;
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (is_folder(documents)) return documents;
    return QDir::homePath();
}

QString OrvelApp::_ask_save_path(const QString& title, const QString& initial_name,
                                 const QString& default_suffix, const QList<FileType>& types,
                                 const QString& folder) {
    const QString start = is_folder(folder) ? folder : _dialog_folder();
    const QString path = dialogs().save_file(title, initial_name, default_suffix, types, start);
    if (!path.isEmpty()) last_dialog_folder = folder_of(path);
    return path;
}

QString OrvelApp::_ask_open_path(const QString& title, const QList<FileType>& types) {
    const QString path = dialogs().open_file(title, types, _dialog_folder());
    if (!path.isEmpty()) last_dialog_folder = folder_of(path);
    return path;
}

}  // namespace orvel
