// Reading and writing whole files with the operating system's own calls, for the
// session files and reports of the program and for orvel-score.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "core/files/write_result.h"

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

// The same for `path` taken from the folder open at the descriptor `folder` (or
// from the current folder for AT_FDCWD), as openat() takes it: for reading many
// files of one folder without the kernel walking the whole path for each.
FileRead read_regular_file_at(int folder, const std::string& path, std::uint64_t max_bytes);

// The same, with the file's bytes read into `bytes` rather than into the result's:
// a caller that reads many files one after another keeps one buffer and its room,
// instead of a new buffer, zeroed first, for every file. When the file is read,
// `bytes` holds exactly its bytes, whatever it held before; otherwise what it
// holds is of no use.
FileRead read_regular_file_at_into(int folder, const std::string& path, std::uint64_t max_bytes,
                                   std::string& bytes);

// Whether a save to `path` would replace an existing ordinary file that this user
// may not read, so that nobody can check what it holds before it is replaced.
// Links are followed as a save follows them. False when there is no such file, it
// is readable, or the save would be refused anyway.
bool save_target_unreadable(const std::string& path);

// The path that a save to `path` writes: `path` itself, or the file that its links
// lead to (which need not exist yet), followed as a save follows them.
std::string save_target_path(const std::string& path);

// Writes a file in pieces without ever leaving a partial one in its place: the
// pieces go to a new file beside the target, which takes the target's place only
// on commit(), once it is complete and on the disk. Until then the target, if there
// is one, stays byte for byte as it was; cancel(), a failed write or commit, and
// destruction without commit remove the new file.
//
// Only an ordinary file that the user may write, or nothing, is replaced: a
// device, named pipe, socket or folder at the target is refused, for root too, and
// so is a file the user may not write ("Permission denied"). A link is followed to
// the file it names, which is created when it does not exist yet, so that the link
// stays a link; a link that another user made in a shared sticky folder such as
// /tmp is not followed, as the kernel does not follow it either. Where no new file
// can be made beside the target, the save is refused: nothing is ever written in
// place.
//
// The new file keeps the permissions of the file it replaces, and is always
// readable and writable by its owner. Its name begins with the target's and ends
// in ".orvel-tmp", so that a leftover of a save that was killed shows which file it
// belongs to; each successful commit removes such leftovers of the same target
// that belong to this user and that no running save holds.
//
// Every step returns whether it succeeded, or why it failed. After a failure the
// writer is closed and every later step fails again for that reason.
class AtomicFileWriter {
public:
    AtomicFileWriter() = default;
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the new file for `path`.
    WriteResult open(const std::string& path);
    WriteResult write(std::string_view bytes);
    // Syncs the new file, renames it over the target, syncs the folder and removes
    // earlier leftovers of the same target.
    WriteResult commit();
    // Removes the new file; the target is left as it was.
    void cancel();

    bool is_open() const { return fd_ >= 0; }
    // The system's error number of the last failure, or 0.
    int error() const { return error_; }
    // The new file's path while it is open: for removing it from a signal handler.
    const std::string& temporary_path() const { return temporary_; }

private:
    WriteResult fail(int error, std::string reason = {});
    WriteResult check_target() const;

    std::string given_;
    std::string target_;
    std::string folder_;
    std::string leaf_;
    std::string temporary_;
    std::string reason_;
    bool replaces_ = false;
    int fd_ = -1;
    int error_ = 0;
};

// The pattern of the writer's new files for a target named `leaf` (no folder): a
// dot, the start of the name (cut so that the whole stays within the longest name
// a folder allows), a digest of the whole name, a random part and ".orvel-tmp".
// `random` is the random part; tests use it to lay out leftovers.
std::string temporary_name(const std::string& leaf, const std::string& random);

// Writes `bytes` with an AtomicFileWriter: in one piece, and refused where the
// writer refuses.
WriteResult write_file_atomically(const std::string& path, std::string_view bytes);

}  // namespace orvel
