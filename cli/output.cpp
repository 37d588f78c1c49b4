/*
 * Gathers the table in a buffer and passes it on in pieces to a file or to standard output, chosen
 * before the first write. The first failed write or commit is kept as text, and from then on write
 * and finish return false. A table is complete only once finish has sent the rest and committed
 * the file.
 */
#include "cli/output.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace orvel::cli {
namespace {

constexpr std::size_t PIECE = 64 * 1024;

}  // namespace

int write_all(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // A full non-blocking descriptor is waited for without a time limit, rather than
                // retried in a busy loop.
                pollfd wait{fd, POLLOUT, 0};
                (void)::poll(&wait, 1, -1);
                continue;
            }
            return errno;
        }
        if (written == 0) return EIO;
        // A write may take only part: of 10 bytes with 4 taken, the last 6 go round again.
        bytes.remove_prefix(static_cast<std::size_t>(written));
    }
    return 0;
}

void say(std::string_view text) { (void)write_all(STDERR_FILENO, text); }

WriteResult TableOutput::open_file(const std::string& path) {
    name_ = path;
    to_file_ = true;
    return file_.open(path);
}

void TableOutput::use_standard_output() {
    name_ = "standard output";
    to_file_ = false;
}

bool TableOutput::fail(const std::string& reason) {
    failure_ = "cannot write the table to " + name_ + ": " + reason;
    buffer_.clear();
    file_.cancel();
    return false;
}

bool TableOutput::flush() {
    if (!failure_.empty()) return false;
    if (buffer_.empty()) return true;
    if (to_file_) {
        const std::string reason = file_.write(buffer_).reason();
        if (!reason.empty()) return fail(reason);
    } else if (const int error = write_all(STDOUT_FILENO, buffer_)) {
        return fail(std::strerror(error));
    }
    buffer_.clear();
    return true;
}

bool TableOutput::write(std::string_view bytes) {
    if (!failure_.empty()) return false;
    buffer_ += bytes;
    // True may mean only buffered: 65,535 bytes stay here, and one more sends them all.
    return buffer_.size() < PIECE || flush();
}

bool TableOutput::finish() {
    if (!flush()) return false;
    if (to_file_) {
        const std::string reason = file_.commit().reason();
        if (!reason.empty()) return fail(reason);
    }
    return true;
}

void TableOutput::cancel() { file_.cancel(); }

}  // namespace orvel::cli
