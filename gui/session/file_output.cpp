/*
 * Adapts the core file functions to Qt paths and text. A read is bounded in size, digested, then
 * parsed as a session. The same digest function serves callers that remember what they wrote, so a
 * later read shows whether the file still holds those bytes.
 */
#include "gui/session/file_output.h"

#include <QCryptographicHash>
#include <QFile>

#include "core/files/file_io.h"
#include "core/session/session_file.h"
#include "gui/app/qt_text.h"

namespace orvel {

QString proposed_file_name(const QString& last_name, const QString& fallback) {
    QString name = last_name.isEmpty() ? fallback : last_name;
    // Trimming comes first, so outer blanks vanish instead of turning into underscores: " De Vries
    // " gives "De_Vries".
    name = name.trimmed();
    name.replace(' ', '_');
    return name;
}

WriteResult write_atomically(const QString& path, const std::string& bytes) {
    return write_file_atomically(QFile::encodeName(path).toStdString(), bytes);
}

QByteArray content_digest(std::string_view bytes) {
    return QCryptographicHash::hash(
        QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())),
        QCryptographicHash::Sha256);
}

FileContent read_file_content(const QString& path) {
    FileContent content;
    const FileRead file =
        read_regular_file(QFile::encodeName(path).toStdString(), MAX_SESSION_FILE_BYTES);
    switch (file.outcome) {
        case FileRead::Outcome::failed:
            content.reason = qtext(file.reason);
            return content;
        case FileRead::Outcome::too_large:
            content.kind = FileContent::Kind::other;
            content.reason = qtext(session_size_refusal(file.size).value_or(std::string()));
            return content;
        case FileRead::Outcome::read:
            break;
    }
    // Taken before parsing, so a file that holds no session has a digest too; the early returns
    // above leave it empty.
    content.digest = content_digest(file.bytes);
    SessionRead read = read_session_text(file.bytes);
    content.kind = read.record ? FileContent::Kind::session : FileContent::Kind::other;
    content.record = std::move(read.record);
    content.reason = qtext(read.reason);
    return content;
}

}  // namespace orvel
