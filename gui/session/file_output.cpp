#include "gui/session/file_output.h"

#include <QSaveFile>

namespace orvel {

QString proposed_file_name(const QString& last_name, const QString& fallback) {
    QString name = last_name.isEmpty() ? fallback : last_name;
    name = name.trimmed();
    name.replace(' ', '_');
    return name;
}

QString write_atomically(const QString& path, const std::string& bytes) {
    QSaveFile file(path);
    // Unbuffered, so that a short write shows here: commit() does not notice a
    // failure of the flush it does itself, and would rename a cut-off file.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) return file.errorString();
    // A write that stops part of the way tells why only when it is tried again.
    const char* data = bytes.data();
    auto left = static_cast<qint64>(bytes.size());
    while (left > 0) {
        const qint64 written = file.write(data, left);
        if (written <= 0) {
            const QString reason = file.errorString();
            file.cancelWriting();
            return reason;
        }
        data += written;
        left -= written;
    }
    if (!file.commit()) return file.errorString();
    return {};
}

}  // namespace orvel
