// Where the table goes: standard output, or a file that replaces its target only
// once the whole table is written. Written in large pieces; the first failure is
// kept and every later write does nothing. Also the one loop that writes to the
// standard descriptors.
#pragma once

#include <string>
#include <string_view>

#include "core/files/file_io.h"
#include "core/files/write_result.h"

namespace orvel::cli {

// Writes all of `bytes` to `fd`, going on after short writes and interrupted
// calls, and waiting while a non-blocking pipe is full. 0, or the system's error.
int write_all(int fd, std::string_view bytes);

// Writes `text` to standard error as far as it can: a failure there cannot be
// reported anywhere.
void say(std::string_view text);

class TableOutput {
public:
    // Starts the file for -o FILE; a failure holds the system's reason when it
    // cannot be made.
    WriteResult open_file(const std::string& path);
    void use_standard_output();

    // False once writing has failed.
    bool write(std::string_view bytes);
    // Writes what is left and, for a file, puts it in place.
    bool finish();
    // Removes a file not yet in place.
    void cancel();

    // "cannot write the table to standard output: Broken pipe"
    const std::string& failure() const { return failure_; }
    // The unfinished file, while there is one.
    const std::string& temporary_path() const { return file_.temporary_path(); }

private:
    bool flush();
    bool fail(const std::string& reason);

    std::string name_;  // "standard output" or the file's name
    bool to_file_ = false;
    AtomicFileWriter file_;
    std::string buffer_;
    std::string failure_;
};

}  // namespace orvel::cli
