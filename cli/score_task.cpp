#include "cli/score_task.h"

#include <fcntl.h>
#include <unistd.h>

#include <exception>

#include "cli/csv.h"
#include "cli/fhir.h"
#include "cli/jsonl.h"
#include "cli/row.h"
#include "core/session/session_file.h"

namespace orvel::cli {
namespace {

// The folder of the files a worker reads, kept open while they come from it one
// after another, as the walk hands them on: each file is then opened from it by its
// name, so that the kernel looks up one name rather than the whole path again. The
// checks and reasons are those of the whole path; a path without a folder, or one
// whose folder cannot be opened so, is read by the whole path.
class FileFolder {
public:
    FileFolder() = default;
    ~FileFolder() { close(); }
    FileFolder(const FileFolder&) = delete;
    FileFolder& operator=(const FileFolder&) = delete;

    // Reads the file at `path` into `record`, as read_session_file_into does:
    // the reason for refusing it, or empty text.
    std::string read(std::string_view path, SessionRecord& record, std::string* bytes) {
        const std::size_t slash = path.rfind('/');
        const std::string_view name =
            slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (name.empty() || name == "." || name == "..") {
            return read_session_file_into(AT_FDCWD, std::string(path), record, bytes);
        }
        const std::string_view folder = slash == 0 ? std::string_view("/") : path.substr(0, slash);
        if (folder != folder_) {
            close();
            folder_ = folder;
            fd_ = ::open(folder_.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        }
        if (fd_ < 0) return read_session_file_into(AT_FDCWD, std::string(path), record, bytes);
        name_ = name;
        return read_session_file_into(fd_, name_, record, bytes);
    }

private:
    void close() {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        folder_.clear();
    }

    std::string folder_;
    std::string name_;
    int fd_ = -1;
};

// One for each worker thread, for as long as it runs.
thread_local FileFolder worker_folder;
// The record a worker reads each file into in turn, and the row it fills from it:
// both keep their room from one file to the next.
thread_local SessionRecord worker_record;
thread_local Row worker_row;
// The bytes of the file a worker reads, read into the same buffer each time.
thread_local std::string worker_bytes;
// A buffer that grew past this for one large file is given back afterwards, so
// that the workers do not each go on holding up to the largest file allowed.
constexpr std::size_t KEPT_BYTES = 64 * 1024;

}  // namespace

std::string refusal_line(std::string_view path, std::string_view reason) {
    std::string line = well_formed_utf8(path);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) c = '?';
    }
    line += ": ";
    line += reason;
    line += '\n';
    return line;
}

void score_task(const Task& task, const ScoreSettings& settings, Outcome& into) {
    auto refuse = [&](std::string_view reason) {
        into.messages += refusal_line(task.path, reason);
        ++into.refused;
    };
    if (!task.failure.empty()) return refuse(task.failure);
    try {
        if (worker_bytes.capacity() > KEPT_BYTES) worker_bytes = std::string();
        const std::string reason = worker_folder.read(task.path, worker_record, &worker_bytes);
        if (!reason.empty()) return refuse(reason);
        const SessionRecord& record = worker_record;
        if (settings.format == Format::fhir) {
            return append_fhir_bundle(into.records, worker_bytes, record, settings.key);
        }
        const std::string research_id =
            settings.key != nullptr ? settings.key->research_id(record.patient) : "";
        fill_session_row(settings.columns, task.path, record, research_id, worker_row);
        if (settings.format == Format::csv) {
            append_csv_record(into.records, worker_row);
        } else {
            append_jsonl_record(into.records, settings.columns, worker_row);
        }
    } catch (const std::exception& error) {
        refuse(std::string("could not be scored: ") + error.what());
    }
}

}  // namespace orvel::cli
