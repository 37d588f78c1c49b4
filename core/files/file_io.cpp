#include "core/files/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <random>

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

// A link is written through to the file it names, as editors do, so that the link
// stays a link.
std::string resolved_target(const std::string& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (real == nullptr) return path;  // a dangling link: replaced by the file
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Creates a new file with a short unused name in `folder`, readable and writable as
// the user's file-creation mask allows. Returns the descriptor or -errno.
int create_temporary(const std::string& folder, std::string& name) {
    static thread_local std::mt19937_64 random{std::random_device{}()};
    constexpr char ALPHABET[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string leaf = ".orvel-";
        for (int i = 0; i < 8; ++i) leaf += ALPHABET[random() % (sizeof ALPHABET - 1)];
        leaf += ".tmp";
        name = folder + "/" + leaf;
        const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) return fd;
        if (errno != EEXIST) return -errno;
    }
    return -EEXIST;
}

// The in-place write, for a folder where no new file can be made.
std::string write_in_place(const std::string& path, std::string_view bytes) {
    Descriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.get() < 0) return system_reason(errno);
    if (const int error = write_all(fd.get(), bytes)) return system_reason(error);
    if (::fsync(fd.get()) != 0 && errno != EINVAL) return system_reason(errno);
    if (const int error = fd.close_now()) return system_reason(error);
    return {};
}

}  // namespace

FileRead read_regular_file(const std::string& path, std::uint64_t max_bytes) {
    FileRead result;
    // Non-blocking, so that opening a named pipe returns at once instead of waiting
    // for a writer; without a controlling terminal, so that a terminal device
    // cannot become one.
    Descriptor fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0) {
        const int error = errno;
        // A socket cannot be opened at all; say what it is rather than "no device".
        struct stat info {};
        const bool odd = error == ENXIO && ::stat(path.c_str(), &info) == 0;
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
    const std::size_t limit = static_cast<std::size_t>(max_bytes) + 1;
    std::string bytes(static_cast<std::size_t>(size) + 1, '\0');
    std::size_t done = 0;
    for (;;) {
        if (done == bytes.size()) {
            if (bytes.size() >= limit) break;
            bytes.resize(std::min(limit, 2 * bytes.size()));
        }
        const ssize_t got = ::read(fd.get(), bytes.data() + done, bytes.size() - done);
        if (got < 0) {
            if (errno == EINTR) continue;
            result.reason = system_reason(errno);
            return result;
        }
        if (got == 0) break;
        done += static_cast<std::size_t>(got);
    }
    if (done > max_bytes) {
        result.outcome = FileRead::Outcome::too_large;
        result.size = done;
        return result;
    }
    bytes.resize(done);
    result.outcome = FileRead::Outcome::read;
    result.bytes = std::move(bytes);
    return result;
}

AtomicFileWriter::~AtomicFileWriter() { cancel(); }

void AtomicFileWriter::cancel() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    if (!temporary_.empty()) ::unlink(temporary_.c_str());
    temporary_.clear();
}

std::string AtomicFileWriter::fail(int error) {
    cancel();
    error_ = error;
    return system_reason(error);
}

std::string AtomicFileWriter::open(const std::string& path) {
    cancel();
    error_ = 0;
    target_ = resolved_target(path);
    folder_ = folder_of(target_);

    struct stat earlier {};
    const bool replaces = ::stat(target_.c_str(), &earlier) == 0;
    if (replaces && S_ISDIR(earlier.st_mode)) return fail(EISDIR);

    std::string temporary;
    const int created = create_temporary(folder_, temporary);
    if (created < 0) return fail(-created);
    fd_ = created;
    temporary_ = std::move(temporary);
    if (replaces) (void)::fchmod(fd_, earlier.st_mode & 07777);
    return {};
}

std::string AtomicFileWriter::write(std::string_view bytes) {
    if (fd_ < 0) return system_reason(error_ != 0 ? error_ : EBADF);
    if (const int error = write_all(fd_, bytes)) return fail(error);
    return {};
}

std::string AtomicFileWriter::commit() {
    if (fd_ < 0) return system_reason(error_ != 0 ? error_ : EBADF);
    // On the disk before it takes the earlier file's place.
    if (::fsync(fd_) != 0 && errno != EINVAL) return fail(errno);
    const int fd = fd_;
    fd_ = -1;
    if (::close(fd) != 0) return fail(errno);  // NFS and quotas report late
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(errno);
    temporary_.clear();
    // The rename itself on the disk too; a folder that cannot be synced is no failure.
    Descriptor dir(::open(folder_.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0) (void)::fsync(dir.get());
    return {};
}

std::string write_file_atomically(const std::string& path, std::string_view bytes) {
    AtomicFileWriter writer;
    std::string reason = writer.open(path);
    if (!reason.empty()) {
        const int error = writer.error();
        // No new file can be made here; the target itself may still be writable.
        // Only an ordinary file: opening a named pipe to write waits for a reader.
        if (error == EACCES || error == EPERM || error == EROFS) {
            const std::string target = resolved_target(path);
            struct stat earlier {};
            if (::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode) &&
                ::access(target.c_str(), W_OK) == 0) {
                return write_in_place(target, bytes);
            }
        }
        return reason;
    }
    reason = writer.write(bytes);
    if (!reason.empty()) return reason;
    return writer.commit();
}

}  // namespace orvel
