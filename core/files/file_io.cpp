#include "core/files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>

namespace orvel {
namespace {

std::string system_reason(int error) { return std::strerror(error); }

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int fd = -1) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    int get() const { return fd_; }
    // Closes now and tells whether the close reported an error (NFS, quotas).
    int close_now() {
        const int fd = fd_;
        fd_ = -1;
        return ::close(fd) == 0 ? 0 : errno;
    }

private:
    int fd_;
};

std::string not_a_file_reason(mode_t mode) {
    if (S_ISDIR(mode)) return "This is a folder, not a file. Please choose a session file in it.";
    const char* kind = "not an ordinary file";
    if (S_ISFIFO(mode)) kind = "a named pipe, not an ordinary file";
    if (S_ISSOCK(mode)) kind = "a socket, not an ordinary file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) kind = "a device, not an ordinary file";
    return std::string("This is ") + kind + ": it cannot hold a session.";
}

// Writes all of `bytes`, going on after short writes; 0 or the system's error.
int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return errno;
        }
        if (written == 0) return EIO;
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

std::string folder_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string leaf_of(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The kernel's link rule for shared folders: in a sticky folder that everyone may
// write in, such as /tmp, a link is followed only when it is the user's, or when
// the folder's owner made it. Anyone else's link there may point anywhere.
bool may_follow(const std::string& link, const struct stat& link_info) {
    struct stat folder {};
    if (::stat(folder_of(link).c_str(), &folder) != 0) return false;
    const bool shared = (folder.st_mode & S_ISVTX) != 0 && (folder.st_mode & S_IWOTH) != 0;
    return !shared || link_info.st_uid == ::geteuid() || link_info.st_uid == folder.st_uid;
}

constexpr int MAX_LINKS = 40;  // as many as the kernel follows

// Where a save to `path` writes: the path itself, or, for a link, the file it names
// (which need not exist yet), link after link. A relative link is read from the
// link's folder. Links in folders above the last name are left to the kernel.
struct Resolved {
    std::string path;
    std::string reason;  // when a link is not followed
    int error = 0;
};

Resolved resolve_links(const std::string& path) {
    Resolved out{path, {}, 0};
    for (int hops = 0;; ++hops) {
        struct stat info {};
        if (::lstat(out.path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return out;
        if (hops == MAX_LINKS) {
            out.error = ELOOP;
            out.reason = system_reason(ELOOP);
            return out;
        }
        if (!may_follow(out.path, info)) {
            out.error = EACCES;
            out.reason =
                "This is a link that another user made in a shared folder, so it is not "
                "followed and nothing was changed. Please save under another name.";
            return out;
        }
        std::string named(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                          '\0');
        for (;;) {
            const ssize_t got = ::readlink(out.path.c_str(), named.data(), named.size());
            if (got < 0) {
                out.error = errno;
                out.reason = system_reason(errno);
                return out;
            }
            if (static_cast<std::size_t>(got) < named.size()) {
                named.resize(static_cast<std::size_t>(got));
                break;
            }
            named.resize(2 * named.size());  // changed meanwhile: read it again
        }
        if (named.empty()) {
            out.error = ENOENT;
            out.reason = system_reason(ENOENT);
            return out;
        }
        out.path = named.front() == '/' ? named : folder_of(out.path) + "/" + named;
    }
}

// Only an ordinary file is ever replaced; anything else stays as it is.
std::string not_replaceable_reason(mode_t mode, bool through_link, const std::string& path) {
    const std::string subject =
        through_link ? "This link leads to " + path + ", which is " : "This is ";
    if (S_ISDIR(mode)) {
        return subject + "a folder, not a file, and it is left as it was. Please choose a " +
               "file name inside it.";
    }
    const char* kind = "not an ordinary file";
    if (S_ISFIFO(mode)) kind = "a named pipe, not an ordinary file";
    if (S_ISSOCK(mode)) kind = "a socket, not an ordinary file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) kind = "a device, not an ordinary file";
    return subject + kind + ", and it is left as it was: only an ordinary file is ever " +
           "replaced. Please save under another name.";
}

std::string no_new_files_reason(const std::string& folder, int error) {
    const std::string why = error == EROFS ? " (it is on a read-only disk)" : "";
    return "The folder " + folder + " allows no new files" + why + ". A file is only " +
           "ever replaced by a complete new copy made beside it, so nothing was changed. " +
           "Saving into another folder (Save As) works.";
}

constexpr char RANDOM_ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
constexpr std::size_t RANDOM_LENGTH = 8;
constexpr std::string_view TEMPORARY_ENDING = ".orvel-tmp";
constexpr std::size_t DIGEST_LENGTH = 16;
// The dot in front, the dots around the digest and the random part, the ending.
constexpr std::size_t TEMPORARY_FRAME = 3 + DIGEST_LENGTH + RANDOM_LENGTH + 10;
static_assert(TEMPORARY_ENDING.size() == 10);

// FNV-1a: not for secrecy, only so that two names with the same start differ.
std::string digest_of(std::string_view text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (const char c : text) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 1099511628211ull;
    }
    constexpr char HEX[] = "0123456789abcdef";
    std::string out(DIGEST_LENGTH, '0');
    for (std::size_t i = DIGEST_LENGTH; i-- > 0; hash >>= 4) out[i] = HEX[hash & 15];
    return out;
}

// The part of a temporary name before its random part.
std::string temporary_stem(const std::string& leaf, std::size_t name_max) {
    std::size_t keep = name_max > TEMPORARY_FRAME ? name_max - TEMPORARY_FRAME : 0;
    if (keep < leaf.size()) {
        // Not inside a UTF-8 sequence, so that the name stays readable text.
        while (keep > 0 && (static_cast<unsigned char>(leaf[keep]) & 0xC0) == 0x80) --keep;
    } else {
        keep = leaf.size();
    }
    return "." + leaf.substr(0, keep) + "." + digest_of(leaf) + ".";
}

std::size_t name_max_of(const std::string& folder) {
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

bool is_random_part(std::string_view part) {
    return part.size() == RANDOM_LENGTH &&
           part.find_first_not_of(std::string_view(RANDOM_ALPHABET)) == std::string_view::npos;
}

// Creates a new file with an unused temporary name for `leaf` in `folder`, and
// locks it, so that another save's clean-up sees that it is in use. Returns the
// descriptor or -errno.
int create_temporary(const std::string& folder, const std::string& leaf, std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string stem = temporary_stem(leaf, name_max_of(folder));
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string part;
        for (std::size_t i = 0; i < RANDOM_LENGTH; ++i) {
            part += RANDOM_ALPHABET[random() % (sizeof RANDOM_ALPHABET - 1)];
        }
        name = folder + "/" + stem + part + std::string(TEMPORARY_ENDING);
        const int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            (void)::flock(fd, LOCK_EX | LOCK_NB);
            return fd;
        }
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

// Removes the leftovers of earlier saves of `leaf` that were killed before they
// finished: files of the temporary pattern for this very name, owned by this user,
// that no running save holds locked. Nothing else in the folder is touched.
void remove_leftovers(const std::string& folder, const std::string& leaf) {
    const std::string stem = temporary_stem(leaf, name_max_of(folder));
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr) return;
    const int dir_fd = ::dirfd(dir);
    for (const dirent* entry = ::readdir(dir); entry != nullptr; entry = ::readdir(dir)) {
        const std::string_view name(entry->d_name);
        if (name.size() != stem.size() + RANDOM_LENGTH + TEMPORARY_ENDING.size() ||
            name.substr(0, stem.size()) != stem ||
            name.substr(name.size() - TEMPORARY_ENDING.size()) != TEMPORARY_ENDING ||
            !is_random_part(name.substr(stem.size(), RANDOM_LENGTH))) {
            continue;
        }
        // Only the user's own ordinary files are opened at all: opening a device can
        // have effects of its own.
        const auto ours = [](const struct stat& info) {
            return S_ISREG(info.st_mode) && info.st_uid == ::geteuid();
        };
        struct stat named {};
        if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) != 0 || !ours(named)) {
            continue;
        }
        Descriptor fd(::openat(dir_fd, entry->d_name,
                               O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat opened {};
        if (fd.get() < 0 || ::fstat(fd.get(), &opened) != 0 || !ours(opened) ||
            ::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            continue;
        }
        // Still the file that was checked, not one put there since.
        if (::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_dev == opened.st_dev && named.st_ino == opened.st_ino) {
            (void)::unlinkat(dir_fd, entry->d_name, 0);
        }
    }
    ::closedir(dir);
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes) {
    return read_regular_file_at(AT_FDCWD, path, max_bytes);
}

FileRead read_regular_file_at(int folder, const std::string& path, std::uint64_t max_bytes) {
    std::string bytes;
    FileRead result = read_regular_file_at_into(folder, path, max_bytes, bytes);
    if (result.outcome == FileRead::Outcome::read) result.bytes = std::move(bytes);
    return result;
}

FileRead read_regular_file_at_into(int folder, const std::string& path, std::uint64_t max_bytes,
                                   std::string& bytes) {
    FileRead result;
    // Non-blocking, so that opening a named pipe returns at once instead of waiting
    // for a writer; without a controlling terminal, so that a terminal device
    // cannot become one.
    Descriptor fd(::openat(folder, path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than "no device".
        struct stat info {};
        const bool odd = error == ENXIO && ::fstatat(folder, path.c_str(), &info, 0) == 0;
        result.reason = odd ? not_a_file_reason(info.st_mode) : system_reason(error);
        return result;
    }
    struct stat info {};
    if (::fstat(fd.get(), &info) != 0) {
        result.reason = system_reason(errno);
        return result;
    }
    if (!S_ISREG(info.st_mode)) {
        result.reason = not_a_file_reason(info.st_mode);
        return result;
    }
    const auto size = static_cast<std::uint64_t>(info.st_size);
    if (size > max_bytes) {
        result.outcome = FileRead::Outcome::too_large;
        result.size = size;
        return result;
    }
    // Room for one byte more than the file holds, so that a file that grows
    // meanwhile is noticed; it is then read on, to at most one byte past the limit.
    // A kept buffer is only zeroed where it grows past what it held before.
    const std::size_t limit = static_cast<std::size_t>(max_bytes) + 1;
    bytes.resize(static_cast<std::size_t>(size) + 1);
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() >= limit) break;
            bytes.resize(std::min(limit, 2 * bytes.size()));
        }
        const std::size_t asked = bytes.size() - done;
        const ssize_t got = ::read(fd.get(), bytes.data() + done, asked);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.reason = system_reason(errno);
            return result;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
        // A read that stops short exactly at the size the file had when opened has
        // met its end: asking again would only return nothing (one call a file less
        // for orvel-score). Any other short read goes on to the end.
        if (static_cast<std::size_t>(got) < asked && done == size) break;
    }
    if (done > max_bytes) {
        result.outcome = FileRead::Outcome::too_large;
        result.size = done;
        return result;
    }
    bytes.resize(done);
    result.outcome = FileRead::Outcome::read;
    return result;
}

bool save_target_unreadable(const std::string& path) {
    const Resolved target = resolve_links(path);
    if (target.error != 0) return false;
    struct stat info {};
    return ::lstat(target.path.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
           ::faccessat(AT_FDCWD, target.path.c_str(), R_OK, AT_EACCESS) != 0;
}

std::string save_target_path(const std::string& path) { return resolve_links(path).path; }

std::string temporary_name(const std::string& leaf, const std::string& random) {
    return temporary_stem(leaf, 255) + random + std::string(TEMPORARY_ENDING);
}

AtomicFileWriter::~AtomicFileWriter() { cancel(); }

void AtomicFileWriter::cancel() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

WriteResult AtomicFileWriter::fail(int error, std::string reason) {
    cancel();
    error_ = error;
    reason_ = reason.empty() ? system_reason(error) : std::move(reason);
    return WriteResult::failure(reason_);
}

// Whether what stands at the target now may be replaced: nothing, or an ordinary
// file that the user may write. Success, or the reason why not.
WriteResult AtomicFileWriter::check_target() const {
    struct stat info {};
    if (::lstat(target_.c_str(), &info) != 0) return {};
    if (!S_ISREG(info.st_mode)) {
        return WriteResult::failure(
            not_replaceable_reason(info.st_mode, target_ != given_, target_));
    }
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        return WriteResult::failure(system_reason(errno));
    }
    return {};
}

WriteResult AtomicFileWriter::open(const std::string& path) {
    cancel();
    error_ = 0;
    reason_.clear();
    given_ = path;
    if (path.empty()) return fail(ENOENT);
    const Resolved resolved = resolve_links(path);
    if (resolved.error != 0) return fail(resolved.error, resolved.reason);
    target_ = resolved.path;
    folder_ = folder_of(target_);
    leaf_ = leaf_of(target_);

    struct stat earlier {};
    replaces_ = ::lstat(target_.c_str(), &earlier) == 0;
    if (!replaces_ && errno != ENOENT) return fail(errno);  // a folder on the way that is shut
    if (replaces_ && !S_ISREG(earlier.st_mode)) {
        return fail(S_ISDIR(earlier.st_mode) ? EISDIR : EINVAL,
                    not_replaceable_reason(earlier.st_mode, target_ != path, target_));
    }
    if (replaces_ && ::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) {
        return fail(errno);
    }
    if (leaf_.empty()) return fail(EISDIR);

    std::string temporary;
    const int created = create_temporary(folder_, leaf_, temporary);
    if (created == -EACCES || created == -EPERM || created == -EROFS) {
        return fail(-created, no_new_files_reason(folder_, -created));
    }
    if (created < 0) return fail(-created);
    fd_ = created;
    temporary_ = std::move(temporary);
    // Its author can always read what was saved, whatever the earlier file allowed
    // or the file-creation mask says.
    struct stat made {};
    mode_t mode = replaces_ ? earlier.st_mode & 07777 : 0600;
    if (!replaces_ && ::fstat(fd_, &made) == 0) mode = made.st_mode & 07777;
    if (replaces_ || (mode & S_IRUSR) == 0) (void)::fchmod(fd_, mode | S_IRUSR);
    return {};
}

WriteResult AtomicFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) return WriteResult::failure(error_ != 0 ? reason_ : system_reason(EBADF));
    if (const int error = write_all(fd_, bytes)) return fail(error);
    return {};
}

WriteResult AtomicFileWriter::commit() {
    if (fd_ < 0) return WriteResult::failure(error_ != 0 ? reason_ : system_reason(EBADF));
    // On the disk before it takes the earlier file's place.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    // Something else may have taken the target's name while the file was written.
    if (const WriteResult target = check_target(); target.failed()) {
        return fail(EINVAL, target.reason());
    }
    // The lock stays with the second descriptor until the rename is done, so that
    // another save's clean-up never takes this file for a leftover.
    Descriptor locked(::dup(fd_));
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);  // NFS and quotas report late
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    (void)locked.close_now();
    // The rename itself on the disk too; a folder that cannot be synced is no failure.
    Descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)::fsync(dir.get());
    remove_leftovers(folder_, leaf_);
    return {};
}

WriteResult write_file_atomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer;
    if (WriteResult opened = writer.open(path); opened.failed()) return opened;
    if (WriteResult written = writer.write(bytes); written.failed()) return written;
    return writer.commit();
}

}  // namespace orvel
