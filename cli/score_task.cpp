#include "cli/score_task.h"

#include <exception>

#include "cli/csv.h"
#include "cli/jsonl.h"
#include "cli/row.h"
#include "core/session/session_file.h"

namespace orvel::cli {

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

Outcome score_task(const Task& task, Format format) {
    if (!task.failure.empty()) return {{}, refusal_line(task.path, task.failure)};
    try {
        const SessionRead read = read_session_file(task.path);
        if (!read.record) return {{}, refusal_line(task.path, read.reason)};
        const Row row = session_row(task.path, *read.record);
        Outcome outcome;
        if (format == Format::csv) {
            append_csv_record(outcome.record, row);
        } else {
            append_jsonl_record(outcome.record, row);
        }
        return outcome;
    } catch (const std::exception& error) {
        return {{}, refusal_line(task.path, std::string("could not be scored: ") + error.what())};
    }
}

}  // namespace orvel::cli
