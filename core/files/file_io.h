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
// check and the opening cannot block either. A file that grows past `max_bytes`
// while it is read is refused as too large; one that stays within it is read to
// its end.
FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes);

// Writes a file in pieces without ever leaving a partial one in its place: the
// pieces go to a new file with a short name beside the target, which takes the
// target's place only on commit(), once it is complete and on the disk. Until then
// the target, if there is one, stays byte for byte as it was; cancel(), a failed
// write or commit, and destruction without commit remove the new file. The new file
// keeps the permissions of the file it replaces, and a link is written through to
// the file it names.
//
// Every step returns the system's reason for a failure, or an empty string. After
// a failure the writer is closed and every later step returns that reason again.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the new file for `path`.
    std::string open(const std::string& path);
    std::string write(std::string_view bytes);
    // Syncs the new file, renames it over the target and syncs the folder.
    std::string commit();
    // Removes the new file; the target is left as it was.
    void cancel();

    bool is_open() const { return fd_ >= 0; }
    // The system's error number of the last failure, or 0.
    int error() const { return error_; }
    // The new file's path while it is open: for removing it from a signal handler.
    const std::string& temporary_path() const { return temporary_; }

private:
    std::string fail(int error);

    std::string target_;
    std::string folder_;
    std::string temporary_;
    int fd_ = -1;
    int error_ = 0;
};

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
