// Reading and writing whole files with the operating system's own calls, for the
// session files and reports of the program and for orvel-score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace orvel {

struct FileRead {
    enum class Outcome { read, failed, too_large };
    Outcome outcome = Outcome::failed;
    std::string bytes;       // the whole file, when read
    std::string reason;      // why it could not be read, when failed
    std::uint64_t size = 0;  // its size, when too large
};

// Reads the whole regular file at `path`, if it holds at most `max_bytes`. Never
// blocks on a named pipe or a device: they, sockets and folders are refused with a
// reason, decided on the opened file itself, so that swapping the file between a
// check and the opening cannot block either. A file that grows while it is read is
// refused as too large.
FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes);

// Writes `bytes` to a new file beside `path` and renames it over `path` only once
// it is complete and on the disk, so that a failure leaves an earlier file byte for
// byte as it was. The new file keeps the permissions of the file it replaces. The
// temporary name is short, so a target name of any allowed length works.
//
// Where no file can be made beside the target (a folder the user may not write in,
// holding an ordinary file the user may), the target is written in place instead:
// a failure part of the way then leaves it cut short.
//
// Returns the system's reason for a failure, or an empty string.
std::string write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace orvel
