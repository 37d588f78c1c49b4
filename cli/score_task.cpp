#include "cli/score_task.h"

#include <exception>

#include "cli/csv.h"
#include "cli/fhir.h"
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

void score_task(const Task& task, const ScoreSettings& settings, Outcome& into) {
    auto refuse = [&](std::string_view reason) {
        into.messages += refusal_line(task.path, reason);
        ++into.refused;
    };
    if (!task.failure.empty()) return refuse(task.failure);
    try {
        const bool fhir = settings.format == Format::fhir;
        std::string bytes;
        const SessionRead read = read_session_file(task.path, fhir ? &bytes : nullptr);
        if (!read.record) return refuse(read.reason);
        if (fhir) return append_fhir_bundle(into.records, bytes, *read.record, settings.key);
        const std::string research_id =
            settings.key != nullptr ? settings.key->research_id(read.record->patient) : "";
        const Row row = session_row(settings.columns, task.path, *read.record, research_id);
        if (settings.format == Format::csv) {
            append_csv_record(into.records, row);
        } else {
            append_jsonl_record(into.records, settings.columns, row);
        }
    } catch (const std::exception& error) {
        refuse(std::string("could not be scored: ") + error.what());
    }
}

}  // namespace orvel::cli
