// libFuzzer target: any bytes through the reading and checking of a session file.
// The quick path and the parser must give the same outcome. A refusal must give a
// reason; whatever is accepted must be written in the file's layout and read back
// to the same text, and every line of its laid-out report (the item pages, the
// Results page and every page's footer) must lie between the margins.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/questionnaire/item_bank.h"
#include "core/report/report.h"
#include "core/report/report_fonts.h"
#include "core/session/session_file.h"

namespace {

bool printable_ascii_lines(const std::string& text) {
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x7F || (byte < 0x20 && c != '\n' && c != '\r')) return false;
    }
    return true;
}

double right_end(const orvel::PlacedLine& line) {
    return line.x + orvel::report_text_width(line.text, line.size);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const orvel::SessionRead read = orvel::read_session_text(bytes);
    // The quick path for ordinary files and the parser must agree on every text.
    const orvel::SessionRead thorough = orvel::read_session_text_thoroughly(bytes);
    if (read.reason != thorough.reason || read.record != thorough.record) __builtin_trap();
    if (read.record && orvel::session_text(*read.record) != orvel::session_text(*thorough.record)) {
        __builtin_trap();
    }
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
    const orvel::Report report = orvel::lay_out_report(*read.record, form.questions);
    // A footer's places are worked out from widths (the page number ends at the
    // right margin), so they may miss a margin by a rounding error; the lines of a
    // page may not.
    for (const orvel::ReportPage& page : report.pages) {
        for (const orvel::PlacedLine& line : page) {
            if (line.x < orvel::REPORT_LEFT || right_end(line) > orvel::REPORT_RIGHT) {
                __builtin_trap();
            }
        }
    }
    constexpr double rounding = 0.01;
    for (const orvel::ReportPage& footer : report.footers) {
        for (const orvel::PlacedLine& line : footer) {
            if (line.x < orvel::REPORT_LEFT - rounding ||
                right_end(line) > orvel::REPORT_RIGHT + rounding) {
                __builtin_trap();
            }
        }
    }
    return 0;
}
