// The file work the session commands share: the file name Save As and Save as
// PDF propose, the atomic write, and the reading of a session file.
#pragma once

#include <QString>

#include <string>

#include "core/session/session_file.h"

namespace orvel {

// The last name as typed, or `fallback` when it is empty; then trimmed, and every
// blank turned into "_". A last name of blanks alone gives an empty name.
QString proposed_file_name(const QString& last_name, const QString& fallback);

// Writes `bytes` to `path` atomically (core/files/file_io.h). Returns the reason
// for a failure, or an empty string.
QString write_atomically(const QString& path, const std::string& bytes);

// The session read from `path`, or why it could not be (core/session/session_file.h).
SessionRead read_session_at(const QString& path);

}  // namespace orvel
