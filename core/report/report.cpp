#include "core/report/report.h"

#include <algorithm>
#include <array>
#include <optional>

#include "core/questionnaire/constants.h"
#include "core/report/helvetica_metrics.h"
#include "core/report/pdf_writer.h"
#include "core/text/utf8.h"

namespace orvel {
namespace {

// WinAnsi bytes 0x80 to 0x9F; the rest of 0xA0 to 0xFF is Latin-1 itself. Zero
// marks the five codes WinAnsi leaves unused.
constexpr std::array<char32_t, 32> WINANSI_80_9F = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  //
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,       //
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  //
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Base letters of the Latin letters outside WinAnsi, by code point; '?' where a
// letter has none. Letters that WinAnsi holds (Œ, Š, Ÿ, Ž, ƒ ...) never get here.
constexpr std::u32string_view LATIN_EXTENDED_A =  // U+0100 to U+017F
    U"AaAaAaCcCcCcCcDd"
    U"DdEeEeEeEeEeGgGg"
    U"GgGgHhHhIiIiIiIi"
    U"Ii??JjKkkLlLlLlL"
    U"lLlNnNnNnnNnOoOo"
    U"OoOoRrRrRrSsSsSs"
    U"SsTtTtTtUuUuUuUu"
    U"UuUuWwYyYZzZzZzs";

constexpr std::u32string_view LATIN_EXTENDED_B =  // U+0180 to U+024F
    U"bBBb???CcDDDd???"
    U"?FfG???IKkl??NnO"
    U"Oo??Pp?????tTtTU"
    U"u?VYyZz?????????"
    U"?????????????AaI"
    U"iOoUuUuUuUuUu?Aa"
    U"Aa\u00C6\u00E6GgGgKkOoOo??"
    U"j???Gg??NnAa\u00C6\u00E6\u00D8\u00F8"
    U"AaAaEeEeIiIiOoOo"
    U"RrRrUuUuSsTt??Hh"
    U"Nd??ZzAaEeOoOoOo"
    U"OoYylntj??ACcLTs"
    U"z??BU?EeJjQqRrYy";

// U+1E00 to U+1E95 and U+1EA0 to U+1EF9 come in capital and small pairs; one
// capital base letter per pair.
constexpr std::string_view LATIN_ADDITIONAL_1E00 =
    "ABBBCDDDDDEEEEEFGHHHHHIIKKKLLLLMMMNNNNOOOOPPRRRRSSSSSTTTTUUUUUVVWWWWWXXYZZZ";
constexpr std::string_view LATIN_ADDITIONAL_1EA0 = "AAAAAAAAAAAAEEEEEEEEIIOOOOOOOOOOOOUUUUUUUYYYY";

static_assert(LATIN_EXTENDED_A.size() == 0x180 - 0x100);
static_assert(LATIN_EXTENDED_B.size() == 0x250 - 0x180);
static_assert(LATIN_ADDITIONAL_1E00.size() * 2 == 0x1E96 - 0x1E00);
static_assert(LATIN_ADDITIONAL_1EA0.size() * 2 == 0x1EFA - 0x1EA0);

char32_t lower(char32_t c) { return c >= U'A' && c <= U'Z' ? c + (U'a' - U'A') : c; }

std::optional<char32_t> base_letter(char32_t c) {
    char32_t base = U'?';
    if (c >= 0x0100 && c < 0x0100 + LATIN_EXTENDED_A.size()) {
        base = LATIN_EXTENDED_A[c - 0x0100];
    } else if (c >= 0x0180 && c < 0x0180 + LATIN_EXTENDED_B.size()) {
        base = LATIN_EXTENDED_B[c - 0x0180];
    } else if (c >= 0x1E00 && c < 0x1E00 + 2 * LATIN_ADDITIONAL_1E00.size()) {
        base = static_cast<unsigned char>(LATIN_ADDITIONAL_1E00[(c - 0x1E00) / 2]);
        if (c % 2 == 1) base = lower(base);
    } else if (c >= 0x1EA0 && c < 0x1EA0 + 2 * LATIN_ADDITIONAL_1EA0.size()) {
        base = static_cast<unsigned char>(LATIN_ADDITIONAL_1EA0[(c - 0x1EA0) / 2]);
        if (c % 2 == 1) base = lower(base);
    } else if (c == 0x1E9E) {
        base = 0x00DF;  // capital sharp s
    }
    if (base == U'?') return std::nullopt;
    return base;
}

char winansi_byte(char32_t c) {
    if ((c >= 0x20 && c <= 0x7E) || (c >= 0xA0 && c <= 0xFF)) return static_cast<char>(c);
    for (std::size_t i = 0; i < WINANSI_80_9F.size(); ++i) {
        if (WINANSI_80_9F[i] == c && c != 0) return static_cast<char>(0x80 + i);
    }
    if (const auto base = base_letter(c)) return winansi_byte(*base);
    return '?';
}

constexpr std::u32string_view CONTINUATION = U"   ";
constexpr std::string_view CONTINUATION_BYTES = "   ";
constexpr int CONTINUED_GAP = 12;  // below a line that the next one continues

std::string numbered(int number) { return std::to_string(number) + ". "; }

std::string answer_at(const std::optional<std::vector<std::string>>& answers, std::size_t i) {
    if (!answers || i >= answers->size() || (*answers)[i].empty()) return "-";
    return (*answers)[i];
}

std::string value(const std::optional<std::string>& text) { return text.value_or(""); }

}  // namespace

std::string to_winansi(std::string_view utf8) {
    const std::u32string text = decode_utf8(utf8);
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) out.push_back(winansi_byte(c));
    return out;
}

std::string report_score_text(const StoredScore& score) {
    return score ? score_text(*score) : std::string("None");
}

std::vector<std::string> item_text_lines(int number, std::string_view text) {
    const std::u32string prefix = decode_utf8(numbered(number));
    std::u32string rest = prefix + decode_utf8(text);
    std::size_t prefix_length = prefix.size();
    std::vector<std::string> lines;
    while (rest.size() > REPORT_LINE_CHARS) {
        // The last blank among the first 90 characters, past the line's prefix.
        const std::size_t blank = rest.rfind(U' ', REPORT_LINE_CHARS - 1);
        std::u32string next(CONTINUATION);
        if (blank != std::u32string::npos && blank >= prefix_length) {
            lines.push_back(encode_utf8(std::u32string_view(rest).substr(0, blank)));
            next += std::u32string_view(rest).substr(blank + 1);
        } else {
            lines.push_back(encode_utf8(std::u32string_view(rest).substr(0, REPORT_LINE_CHARS)));
            next += std::u32string_view(rest).substr(REPORT_LINE_CHARS);
        }
        rest = std::move(next);
        prefix_length = CONTINUATION.size();
    }
    lines.push_back(encode_utf8(rest));
    return lines;
}

std::vector<std::string> fitted_lines(std::string_view text, double size, std::size_t keep) {
    const std::u32string chars = decode_utf8(text);
    // Widths in thousandths of the font size, against the room in the same unit.
    const double room = (REPORT_RIGHT - REPORT_LEFT) * 1000.0 / size;
    const long continuation = text_width_units(CONTINUATION_BYTES);
    auto width_of = [&](std::size_t i) {
        return static_cast<long>(
            helvetica_glyph_width(static_cast<unsigned char>(winansi_byte(chars[i]))));
    };
    std::vector<std::string> lines;
    std::u32string_view prefix;  // none on the first line, three blanks after it
    long used = 0;               // the prefix's width
    std::size_t start = 0;       // the line's first character of the text
    std::size_t first_break = std::max<std::size_t>(keep, 1);
    while (true) {
        std::size_t end = start;  // one past the last character that fits
        long width = used;
        while (end < chars.size() && width + width_of(end) <= room) width += width_of(end++);
        std::u32string line(prefix);
        if (end == chars.size()) {
            line += std::u32string_view(chars).substr(start);
            lines.push_back(encode_utf8(line));
            return lines;
        }
        // The last blank before which the text fits: the one just past `end` too.
        std::size_t blank = end;
        while (blank >= first_break && chars[blank] != U' ') --blank;
        std::size_t next = 0;
        if (blank >= first_break) {
            next = blank + 1;
        } else {
            blank = std::max(end, start + 1);  // inside the word, at least one character
            next = blank;
        }
        line += std::u32string_view(chars).substr(start, blank - start);
        lines.push_back(encode_utf8(line));
        prefix = CONTINUATION;
        used = continuation;
        start = next;
        first_break = start + 1;
    }
}

std::vector<ReportLine> report_lines(const SessionRecord& record, const ItemTexts& questions) {
    const SessionRecord::Patient& patient = record.patient;
    const SessionRecord::Config& config = record.config;
    const SessionRecord::Scores& scores = record.scores;
    std::vector<ReportLine> lines;
    // A label and its value; where they are too wide for the page, the value goes
    // on over further lines, and the line's gap comes after the last of them.
    auto add = [&lines](std::string_view label, std::string_view held, int size = 10,
                        int gap = 12) {
        const std::string text = std::string(label) + std::string(held);
        std::vector<std::string> parts = fitted_lines(text, size, decode_utf8(label).size());
        for (std::size_t i = 0; i < parts.size(); ++i) {
            const bool last = i + 1 == parts.size();
            lines.push_back({std::move(parts[i]), size, last ? gap : CONTINUED_GAP});
        }
    };
    add("ORVEL Questionnaire Report", "", 14, 20);
    add("Publisher: ", APP_PUBLISHER, 9, 14);
    add("", "");
    add("Patient Information", "", 12, 18);
    add("Name: ", patient.first_name + " " + patient.last_name);
    add("Test Date: ", value(patient.test_date));
    add("Date of Birth: ", patient.dob + "   Age: " + patient.age);
    add("Gender: ", patient.gender);
    add("Clinician: ", patient.clinician);
    add("", "");
    add("Test Configuration", "", 12, 18);
    add("Form: ", config.form);
    add("Layout: ", config.layout);
    add("Test type: ", config.test_type);
    add("", "");
    add("Global Scores-Frequency of Problems", "", 12, 18);
    add("Unaided Global: ", report_score_text(scores.global_unaided));
    add("Aided Global: ", report_score_text(scores.global_aided));
    add("Benefit (Unaided \u2013 Aided): ", report_score_text(scores.global_benefit));
    add("", "");
    add("Item Responses", "", 12, 18);
    for (std::size_t i = 0; i < questions.size(); ++i) {
        for (std::string& text : item_text_lines(static_cast<int>(i) + 1, questions[i])) {
            lines.push_back({std::move(text)});
        }
        add("   Unaided: ",
            answer_at(record.responses_unaided, i) +
                "    Aided: " + answer_at(record.responses_aided, i),
            10, 16);
    }
    return lines;
}

std::vector<ReportPage> lay_out_pages(const std::vector<ReportLine>& lines) {
    std::vector<ReportPage> pages(1);
    int y = REPORT_TOP;
    for (const ReportLine& line : lines) {
        pages.back().push_back({line.text, line.size, y});
        y -= line.gap;
        if (y < REPORT_BOTTOM) {
            pages.emplace_back();
            y = REPORT_TOP;
        }
    }
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

#ifdef ORVEL_WITH_PDF

std::string report_pdf(const std::vector<ReportPage>& pages) {
    PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
    for (const ReportPage& page : pages) {
        for (const PlacedLine& line : page) {
            writer.set_font(REPORT_FONT, line.size);
            writer.draw_string(REPORT_LEFT, line.y, to_winansi(line.text));
        }
        writer.end_page();
    }
    return writer.finish();
}

#endif

}  // namespace orvel
