/*
 * Turns a session record into placed pages of text and, with the PDF library, into the bytes of a
 * PDF. The record first becomes a flat list of lines, already broken to the page, once for the
 * questionnaire and once for the results. lay_out_pages then gives each line its height on a page,
 * and lay_out_report joins both sets, finds the chart's place and adds the footers, which need the
 * final page count. Drawing comes last and decides nothing about the layout. Widths are compared
 * in thousandths of the font size, so that they can be added up as whole numbers.
 */
#include "core/report/report.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "core/questionnaire/choices.h"
#include "core/questionnaire/constants.h"
#include "core/questionnaire/scoring.h"
#include "core/report/chart_pdf.h"
#include "core/report/pdf_writer.h"
#include "core/report/report_fonts.h"
#include "core/results/results_text.h"
#include "core/text/helvetica_metrics.h"
#include "core/text/utf8.h"

namespace orvel {
namespace {

// The same three blanks twice: the first is put before a continued line, the second measures it,
// so the two must change together.
constexpr std::u32string_view CONTINUATION = U"   ";
constexpr std::string_view CONTINUATION_BYTES = "   ";
constexpr int CONTINUED_GAP = 12;  // below a line that the next one continues

std::string numbered(int number) { return std::to_string(number) + ". "; }

// A missing array, one that is too short and an empty answer all give "-", so a record with fewer
// answers than questions still prints.
std::string answer_at(const std::optional<std::vector<std::string>>& answers, std::size_t i) {
    if (!answers || i >= answers->size() || (*answers)[i].empty()) return "-";
    return (*answers)[i];
}

std::string value(const std::optional<std::string>& text) { return text.value_or(""); }

// A label and its value; where they are too wide for the page, the value goes on
// over further lines, and the line's gap comes after the last of them.
void add_fitted(std::vector<ReportLine>& lines, std::string_view label, std::string_view held,
                int size = 10, int gap = 12) {
    const std::string text = std::string(label) + std::string(held);
    // The label's length in characters keeps a break out of the label: "Name: " has 6, so the
    // blank at index 5 does not count as a place to break. Two empty texts still give one empty
    // line, which serves as a spacer.
    std::vector<std::string> parts = fitted_lines(text, size, decode_utf8(label).size());
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const bool last = i + 1 == parts.size();
        lines.push_back({std::move(parts[i]), size, last ? gap : CONTINUED_GAP});
    }
}

// The Results page's sizes and gaps.
constexpr int VALUE_SIZE = 10;
constexpr int SENTENCE_GAP = 14;  // below each interpretation sentence
constexpr int NOTE_SIZE = 9;
constexpr int NOTE_GAP = 11;
// The chart's box begins this far above the baseline of the line that keeps its
// room, where the text of a line of that height would begin; the next line stands
// this much below the box.
constexpr double CHART_ABOVE_BASELINE = 9;
constexpr int CHART_BELOW = 10;
constexpr double FOOTER_SPACE = 12;  // between the footer's parts, at least

std::size_t answered_in(const std::optional<std::vector<std::string>>& answers) {
    return answers ? answered_count(*answers) : 0;
}

// The footer's name, "Last, First", absent when both are empty.
std::optional<MeasuredText> footer_name(const SessionRecord& record) {
    const SessionRecord::Patient& patient = record.patient;
    std::string name = patient.last_name;
    // The comma needs both names; one alone stands without it.
    if (!name.empty() && !patient.first_name.empty()) name += ", ";
    name += patient.first_name;
    if (name.empty()) return std::nullopt;
    return MeasuredText(name);
}

std::optional<MeasuredText> footer_date(const SessionRecord& record) {
    const std::optional<std::string>& date = record.patient.test_date;
    if (!date || date->empty()) return std::nullopt;
    return MeasuredText("Test Date: " + *date);
}

}  // namespace

std::string report_score_text(const StoredScore& score) {
    return score ? score_text(*score) : std::string("None");
}

// Breaks by number of characters, not by measured width. The number counts as part of the first
// line, and the three blanks as part of each further one. With "1. " before it, a word of 200
// characters takes three lines: 90 characters, then 3 blanks and 87, then 3 blanks and 23.
std::vector<std::string> item_text_lines(int number, std::string_view text) {
    const std::u32string prefix = decode_utf8(numbered(number));
    std::u32string rest = prefix + decode_utf8(text);
    std::size_t prefix_length = prefix.size();
    std::vector<std::string> lines;
    while (rest.size() > REPORT_LINE_CHARS) {
        // The last blank among the first 90 characters, past the line's prefix.
        const std::size_t blank = rest.rfind(U' ', REPORT_LINE_CHARS - 1);
        std::u32string next(CONTINUATION);
        // A blank inside the prefix is no place to break: after the first line, it would put the
        // same text back into the next round and the loop would not end. The blank at the break is
        // dropped.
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

// Fills each line with as many characters as fit, then goes back to the last blank. `keep` is the
// number of leading characters that should stay together on the first line; it has no effect on
// later ones.
std::vector<std::string> fitted_lines(std::string_view text, double size, std::size_t keep) {
    const std::u32string chars = decode_utf8(text);
    // Widths in thousandths of the font size, against the room in the same unit.
    const double room = (REPORT_RIGHT - REPORT_LEFT) * 1000.0 / size;
    const long continuation = text_width_units(CONTINUATION_BYTES);
    auto width_of = [&](std::size_t i) { return report_char_width(chars[i]); };
    std::vector<std::string> lines;
    std::u32string_view prefix;  // none on the first line, three blanks after it
    long used = 0;               // the prefix's width
    std::size_t start = 0;       // the line's first character of the text
    // At least 1, so that a blank at the very start cannot make an empty line, and so that the
    // unsigned search backwards stops before it passes 0.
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
            // Even a character wider than the room is taken, since a line that took nothing would
            // repeat for ever. Nothing is dropped here, unlike at a blank.
            blank = std::max(end, start + 1);  // inside the word, at least one character
            next = blank;
        }
        line += std::u32string_view(chars).substr(start, blank - start);
        lines.push_back(encode_utf8(line));
        prefix = CONTINUATION;
        used = continuation;
        start = next;
        // A break at the text's last blank leaves nothing for another line.
        if (start == chars.size()) return lines;
        // A blank that opens the new line is no place to break, as it would leave a line of
        // nothing but the prefix.
        first_break = start + 1;
    }
}

// Builds the pages before the results. The calls stand in the order of printing, and add("", "")
// leaves an empty line between sections.
std::vector<ReportLine> report_lines(const SessionRecord& record, const ItemTexts& questions) {
    const SessionRecord::Patient& patient = record.patient;
    const SessionRecord::Config& config = record.config;
    const SessionRecord::Scores& scores = record.scores;
    std::vector<ReportLine> lines;
    auto add = [&lines](std::string_view label, std::string_view held, int size = 10,
                        int gap = 12) { add_fitted(lines, label, held, size, gap); };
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
    // The questions set the number of items, not the answers. Their text is broken by
    // item_text_lines and skips add_fitted, so it is not measured against the page width.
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

// Values, sentences and chart all start from the scores stored in the record, which are not worked
// out again here; the answers are used just to count how many were given.
ResultsPageLines results_page_lines(const SessionRecord& record, std::size_t items) {
    const TestType type = test_type_for_code(record.config.test_type);
    const GlobalScores scores{score_number(record.scores.global_unaided),
                              score_number(record.scores.global_aided),
                              score_number(record.scores.global_benefit)};
    const InterpretationFigures figures = interpretation_figures(scores, type);
    const ResultsTexts texts = results_texts(scores, figures, type);

    ResultsPageLines page;
    std::vector<ReportLine>& lines = page.lines;
    add_fitted(lines, "Results", "", 14, 20);
    add_fitted(lines, "", texts.unaided_value, VALUE_SIZE);
    if (texts.aided) {
        add_fitted(lines, "", texts.aided->aided_value, VALUE_SIZE);
        add_fitted(lines, "", texts.aided->benefit_value, VALUE_SIZE);
    }
    add_fitted(lines, "",
               answered_items_text(answered_in(record.responses_unaided),
                                   answered_in(record.responses_aided), type, items),
               NOTE_SIZE, 12);
    add_fitted(lines, "", "");
    add_fitted(lines, "", texts.unaided_interpretation, VALUE_SIZE, SENTENCE_GAP);
    if (texts.aided) {
        add_fitted(lines, "", texts.aided->aided_interpretation, VALUE_SIZE, SENTENCE_GAP);
        add_fitted(lines, "", texts.aided->benefit_interpretation, VALUE_SIZE, SENTENCE_GAP);
    }

    page.chart = norms_chart(scores, figures);
    add_fitted(lines, "", "");
    if (!page.chart.empty()) {
        add_fitted(lines, "Scores against the norms", "", 12, 18);
        const double height = page.chart.height * REPORT_CHART_LINE;
        // Taken before the push, so it is the index of the empty line that follows. lay_out_report
        // finds the chart's page and height by it.
        page.chart_line = lines.size();
        // The gap is in whole points, so the height is rounded up to keep the next line clear of
        // the chart: 120.4 becomes 121, and with the 10 below it 131.
        lines.push_back({"", 10, static_cast<int>(std::ceil(height)) + CHART_BELOW});
    }

    const std::string note = citation_note_text();
    const std::size_t line_break = note.find('\n');
    // Without a line break, find gives npos and substr takes the whole note as one line.
    add_fitted(lines, "", note.substr(0, line_break), NOTE_SIZE, NOTE_GAP);
    if (line_break != std::string::npos) {
        add_fitted(lines, "", note.substr(line_break + 1), NOTE_SIZE, NOTE_GAP);
    }
    return page;
}

std::string cut_to_fit(std::string_view text, double size, double room) {
    return MeasuredText(text).cut_to_fit(size, room);
}

// before_[i] is the width of the first i characters, so it has one entry more than there are
// characters and starts with 0. Measuring once lets the footers of all pages cut the same text
// without measuring it again.
MeasuredText::MeasuredText(std::string_view text)
    : text_(text), width_(std::lround(report_text_width(text, 1000))), chars_(decode_utf8(text)) {
    before_.reserve(chars_.size() + 1);
    before_.push_back(0);
    for (const char32_t c : chars_) before_.push_back(before_.back() + report_char_width(c));
}

std::string MeasuredText::cut_to_fit(double size, double room) const {
    // Widths in thousandths of the font size (a text's width at 1000 points), against
    // the room in the same unit.
    const double units = room * 1000.0 / size;
    // A text that fits comes back whole; room for the dots is set aside just when it has to be
    // cut.
    if (static_cast<double>(width_) <= units) return text_;
    const long ellipsis = text_width_units("...");
    // The longest beginning that leaves room for the dots; widths never shrink as
    // characters are added, so the first one too many is found by halving.
    const auto too_wide = std::upper_bound(
        before_.begin(), before_.end(), units - static_cast<double>(ellipsis),
        [](double limit, long width) { return static_cast<double>(width) > limit; });
    // With before_ 0, 500, 1000, 1500, a room of 1400 and dots of 834, the limit is 566; the first
    // entry above it is at index 2, so one character is kept. Where the dots alone are too wide,
    // the limit is negative and none is kept.
    std::size_t kept =
        too_wide == before_.begin() ? 0 : static_cast<std::size_t>(too_wide - before_.begin()) - 1;
    while (kept > 0 && chars_[kept - 1] == U' ') --kept;
    // Blanks before the cut are gone by now, so "Ann Lee" cut after "Ann " reads "Ann...". With
    // nothing kept, the dots stand alone, even in a room narrower than they are.
    return encode_utf8(std::u32string_view(chars_).substr(0, kept)) + "...";
}

ReportPage footer_lines(const SessionRecord& record, std::size_t number, std::size_t count) {
    const std::optional<MeasuredText> name = footer_name(record);
    const std::optional<MeasuredText> date = footer_date(record);
    return footer_lines(name ? &*name : nullptr, date ? &*date : nullptr, number, count);
}

// Room is given out from the right: the page number takes what it needs, the date is cut to stay
// clear of it, and the name gets what is left. A null name or date is left out.
ReportPage footer_lines(const MeasuredText* name, const MeasuredText* date, std::size_t number,
                        std::size_t count) {
    const double size = REPORT_FOOTER_SIZE;
    const std::string page = "Page " + std::to_string(number) + " of " + std::to_string(count);
    const double page_left = REPORT_RIGHT - utf8_text_width(page, size);
    double name_right = page_left - FOOTER_SPACE;
    ReportPage footer;
    if (date) {
        // Centred on the page, no nearer to the page number than the space.
        const double centre = REPORT_PAGE_WIDTH / 2;
        // Centred text grows equally to both sides, so its room is twice the distance from the
        // centre to the nearer limit: with the centre at 300 and the limit at 488 it is 376.
        const std::string text = date->cut_to_fit(size, 2 * (name_right - centre));
        const double left = centre - report_text_width(text, size) / 2;
        footer.push_back({text, REPORT_FOOTER_SIZE, REPORT_FOOTER_Y, left});
        name_right = left - FOOTER_SPACE;
    }
    if (name) {
        // The name is worked out last but goes in front, which keeps the parts in order from left
        // to right.
        footer.insert(footer.begin(), {name->cut_to_fit(size, name_right - REPORT_LEFT),
                                       REPORT_FOOTER_SIZE, REPORT_FOOTER_Y, REPORT_LEFT});
    }
    footer.push_back({page, REPORT_FOOTER_SIZE, REPORT_FOOTER_Y, page_left});
    return footer;
}

Report lay_out_report(const SessionRecord& record, const ItemTexts& questions) {
    Report report;
    report.pages = lay_out_pages(report_lines(record, questions));
    const ResultsPageLines results = results_page_lines(record, questions.size());
    // The results are laid out on their own and so begin on a new page; this is the index of that
    // page in the report.
    const std::size_t first = report.pages.size();
    const std::vector<ReportPage> results_pages = lay_out_pages(results.lines);
    // The placed lines follow the lines one for one, page after page.
    std::size_t index = 0;
    for (std::size_t p = 0; p < results_pages.size(); ++p) {
        for (const PlacedLine& line : results_pages[p]) {
            if (results.chart_line && index == *results.chart_line) {
                // `p` counts from the first results page, hence the shift by `first`. The index
                // runs on across pages, as chart_line counts lines and not places on a page.
                report.chart = PlacedChart{results.chart, first + p, line.y + CHART_ABOVE_BASELINE};
            }
            ++index;
        }
        report.pages.push_back(results_pages[p]);
    }
    const std::optional<MeasuredText> name = footer_name(record);
    const std::optional<MeasuredText> date = footer_date(record);
    // This waits until all pages are in place, because each footer names their total. Footer p
    // belongs to page p, which report_pdf relies on.
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        report.footers.push_back(footer_lines(name ? &*name : nullptr, date ? &*date : nullptr,
                                              p + 1, report.pages.size()));
    }
    return report;
}

// A line is placed first and its gap taken off afterwards, so the gap decides where the next line
// goes. A y equal to REPORT_BOTTOM still takes a line. However large a gap is, it opens one new
// page, and the rest of it is not carried over.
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
    // When the last line's gap goes past the bottom, an empty page is left over and removed. A
    // single page stays even if empty, so no lines at all still give one page.
    if (pages.size() > 1 && pages.back().empty()) pages.pop_back();
    return pages;
}

#ifdef ORVEL_WITH_PDF

namespace {

// Each run of a line in its font, one after the other.
void draw_lines(PdfWriter& writer, const ReportPage& lines) {
    for (const PlacedLine& line : lines) {
        double x = line.x;
        // The font is set for each run, because the chart, the footer or the run before may have
        // left another one selected.
        for (const ReportRun& run : report_runs(line.text)) {
            if (run.font == ReportFont::helvetica) {
                writer.set_font(REPORT_FONT, line.size);
            } else {
                writer.set_embedded_font(std::string(report_font_file(run.font)), line.size);
            }
            writer.draw_string(x, line.y, run.bytes);
            // The run's width is in thousandths of the size: 2780 at size 10 moves x by 27.8
            // points.
            x += static_cast<double>(run.width) * line.size / 1000.0;
        }
    }
}

}  // namespace

// A PdfError from the writer passes through to the caller, and no bytes are returned then.
std::string report_pdf(const Report& report) {
    PdfWriter writer(REPORT_PAGE_WIDTH, REPORT_PAGE_HEIGHT);
    for (std::size_t p = 0; p < report.pages.size(); ++p) {
        draw_lines(writer, report.pages[p]);
        // The chart is drawn after the page's lines, in the room its empty line kept, and before
        // end_page, after which it would open a page of its own.
        if (report.chart && report.chart->page == p) {
            draw_chart(writer, report.chart->chart,
                       ChartBox{REPORT_LEFT, report.chart->top, REPORT_RIGHT - REPORT_LEFT,
                                REPORT_CHART_LINE, REPORT_CHART_TEXT});
        }
        // The writer opens a page at the first text or shape, and empty lines do not count. The
        // page number is never empty, so a page with a footer is written even if its lines are
        // blank.
        if (p < report.footers.size()) draw_lines(writer, report.footers[p]);
        writer.end_page();
    }
    return writer.finish();
}

#endif

}  // namespace orvel
