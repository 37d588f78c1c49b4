// libFuzzer target: any bytes through the reading and checking of a session file.
// A refusal must give a reason; whatever is accepted must be written in the
// file's layout and read back to the same text, and its report must keep every
// line inside the page.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/questionnaire/item_bank.h"
#include "core/report/helvetica_metrics.h"
#include "core/report/report.h"
#include "core/session/session_file.h"

namespace {

bool printable_ascii_lines(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x7F || (byte < 0x20 && c != '\n' && c != '\r')) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const orvel::SessionRead read = orvel::read_session_text(bytes);
    if (!read.record) {
        if (read.reason.empty()) __builtin_trap();
        return 0;
    }
    if (!read.reason.empty()) __builtin_trap();

    const std::string text = orvel::session_text(*read.record);
    if (text.empty() || text.front() != '{' || text.back() != '}') __builtin_trap();
    if (!printable_ascii_lines(text)) __builtin_trap();

    const orvel::SessionRead again = orvel::read_session_text(text);
    if (!again.record) __builtin_trap();
    if (orvel::session_text(*again.record) != text) __builtin_trap();

    const orvel::Form form = orvel::form_for_code(read.record->config.form);
    for (const orvel::ReportLine& line : orvel::report_lines(*read.record, form.questions)) {
        const double right =
            orvel::REPORT_LEFT + orvel::text_width(orvel::to_winansi(line.text), line.size);
        if (right > orvel::REPORT_RIGHT) __builtin_trap();
    }
    return 0;
}
