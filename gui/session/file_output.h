// The file work the session commands share: the file name Save As and Save as
// PDF propose, the atomic write, and what a file holds that is opened or that a
// save would replace.
#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <string>
#include <string_view>

#include "core/files/write_result.h"
#include "core/session/session_record.h"

namespace orvel {

// The last name as typed, or `fallback` when it is empty; then trimmed, and every
// blank turned into "_". A last name of blanks alone gives an empty name.
QString proposed_file_name(const QString& last_name, const QString& fallback);

// Writes `bytes` to `path` atomically (core/files/file_io.h).
WriteResult write_atomically(const QString& path, const std::string& bytes);

// What the file at `path` holds, read and checked as Open reads a session.
struct FileContent {
    enum class Kind {
        unreadable,  // it could not be read: a missing file, no permission, no ordinary file
        other,       // it was read and holds no session
        session,     // it holds `record`
    };
    Kind kind = Kind::unreadable;
    std::optional<SessionRecord> record;
    QString reason;     // why it holds no session that can be opened
    QByteArray digest;  // of its bytes, where they were read
};
FileContent read_file_content(const QString& path);

// The digest that read_file_content gives a file of these bytes.
QByteArray content_digest(std::string_view bytes);

}  // namespace orvel
