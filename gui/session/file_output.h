// What Save, Save As and Save as PDF share: the file name they propose and the
// atomic write.
#pragma once

#include <QString>

#include <string>

namespace orvel {

// The last name as typed, or `fallback` when it is empty; then trimmed, and every
// blank turned into "_". A last name of blanks alone gives an empty name.
QString proposed_file_name(const QString& last_name, const QString& fallback);

// Writes `bytes` to a temporary file beside `path` and renames it over `path`
// only once it is complete, so that a failure leaves an earlier file byte for byte
// as it was. Returns the system's reason for a failure, or an empty string.
QString write_atomically(const QString& path, const std::string& bytes);

}  // namespace orvel
