// What Save, Save As and Save as PDF share: the file name they propose and the
// atomic write.
#pragma once

#include <QString>

#include <string>

namespace orvel {

// The last name as typed, or `fallback` when it is empty; then trimmed, and every
// blank turned into "_". A last name of blanks alone gives an empty name.
QString proposed_file_name(const QString& last_name, const QString& fallback);

// Writes `bytes` to `path` atomically (core/files/file_io.h). Returns the reason
// for a failure, or an empty string.
QString write_atomically(const QString& path, const std::string& bytes);

}  // namespace orvel
