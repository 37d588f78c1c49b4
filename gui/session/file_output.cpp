#include "gui/session/file_output.h"

#include <QFile>

#include "core/files/file_io.h"
#include "gui/app/qt_text.h"

namespace orvel {

QString proposed_file_name(const QString& last_name, const QString& fallback) {
    QString name = last_name.isEmpty() ? fallback : last_name;
    name = name.trimmed();
    name.replace(' ', '_');
    return name;
}

QString write_atomically(const QString& path, const std::string& bytes) {
    return qtext(write_file_atomically(QFile::encodeName(path).toStdString(), bytes));
}

SessionRead read_session_at(const QString& path) {
    return read_session_file(QFile::encodeName(path).toStdString());
}

}  // namespace orvel
