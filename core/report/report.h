// The lines of the PDF report and where each is drawn: one column of text in
// Helvetica (and embedded fonts for what it cannot show, report_fonts.h) on US
// Letter pages, from the session record and the current item list,
// then a Results page with the scores' sentences and their chart, and a footer on
// every page.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/chart/norms_chart.h"
#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/score_value.h"
#include "core/session/session_record.h"
#include "core/text/helvetica_metrics.h"  // to_winansi and the widths

namespace orvel {

inline constexpr double REPORT_PAGE_WIDTH = 612;  // US Letter, in points
inline constexpr double REPORT_PAGE_HEIGHT = 792;
inline constexpr std::string_view REPORT_FONT = "Helvetica";
inline constexpr int REPORT_LEFT = 40;                // x of every line
inline constexpr int REPORT_RIGHT = 572;              // no line reaches past this x
inline constexpr int REPORT_TOP = 752;                // baseline of a page's first line
inline constexpr int REPORT_BOTTOM = 60;              // a line may stand at 60, never below
inline constexpr std::size_t REPORT_LINE_CHARS = 90;  // longest item text line
inline constexpr int REPORT_FOOTER_Y = 30;            // the footer's baseline, below the margin
inline constexpr int REPORT_FOOTER_SIZE = 8;
// The chart on the Results page: a line of it, and the size of its normal text.
inline constexpr double REPORT_CHART_LINE = 14;
inline constexpr double REPORT_CHART_TEXT = 10;

// One line of the report in drawing order. The text is UTF-8; an empty text draws
// nothing and still takes its gap.
struct ReportLine {
    std::string text;
    int size = 10;  // font size in points
    int gap = 12;   // how far the next line's baseline lies below this one
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

// A line at its place on a page: the baseline's height above the bottom edge, and
// the left end's distance from the left edge.
struct PlacedLine {
    std::string text;
    int size = 10;
    int y = 0;
    double x = REPORT_LEFT;
    friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};
using ReportPage = std::vector<PlacedLine>;

// The Results page's lines before they are placed. The empty line at `chart_line`
// keeps the room of the chart, which is drawn in it.
struct ResultsPageLines {
    std::vector<ReportLine> lines;
    NormsChart chart;
    std::optional<std::size_t> chart_line;  // none without a chart
};

// The chart at its place: on page `page` (0-based), its box from REPORT_LEFT to
// REPORT_RIGHT, its top at `top` points above the bottom edge.
struct PlacedChart {
    NormsChart chart;
    std::size_t page = 0;
    double top = 0;
};

// The whole report laid out: the item pages, then the Results page; a footer for
// every page; the chart.
struct Report {
    std::vector<ReportPage> pages;
    std::vector<ReportPage> footers;  // one per page
    std::optional<PlacedChart> chart;
};

// The whole report: the fixed lines from the record, then every item of
// `questions` with its text lines and its answer line. A fixed line or an answer
// line too wide for the page continues on lines of its own (fitted_lines), the
// line's gap coming after the last of them.
std::vector<ReportLine> report_lines(const SessionRecord& record, const ItemTexts& questions);

// The text lines of item `number` (1-based): "N. " and the text, broken so that no
// line holds more than REPORT_LINE_CHARS characters (not bytes), at the last blank
// within reach where there is one; continuation lines begin with three blanks.
std::vector<std::string> item_text_lines(int number, std::string_view text);

// `text` (UTF-8) as the lines that draw it at `size` points between REPORT_LEFT
// and REPORT_RIGHT, measured glyph by glyph in the fonts that draw it
// (report_fonts.h). A text that fits stays one line. A longer one breaks at the
// last blank before which the text fits, though not among its first `keep`
// characters (a label such as "Name: "), and where no blank does, inside the word
// after the last character that fits. The blank at a break is not drawn; every line
// after the first begins with three blanks and holds at least one character of the
// text. So no line is longer than a page is wide, whatever the text.
std::vector<std::string> fitted_lines(std::string_view text, double size, std::size_t keep = 0);

// Places the lines top to bottom, starting each page at REPORT_TOP. After each
// line the height drops by its gap; once it falls below REPORT_BOTTOM the next
// line starts a new page. No page is left without a line.
std::vector<ReportPage> lay_out_pages(const std::vector<ReportLine>& lines);

// The Results page from the record: the value lines and the sentences as the
// Results tab shows them for the record's scores and test type, how many items
// of each column were answered (out of `items`), the chart, and the note on the
// norms with its citation. Every line fits the page width, as fitted_lines makes it.
ResultsPageLines results_page_lines(const SessionRecord& record, std::size_t items);

// The footer of page `number` of `count`: the patient's last and first name at the
// left, the test date in the middle and "Page N of M" at the right, in Helvetica
// REPORT_FOOTER_SIZE at REPORT_FOOTER_Y. A name or a date too long for its room is
// cut to fit and ends with "...".
ReportPage footer_lines(const SessionRecord& record, std::size_t number, std::size_t count);

// `text` (UTF-8) as it fits into `room` points at `size`, in the fonts that draw it:
// whole where it fits, else its longest beginning that fits with "..." after it.
std::string cut_to_fit(std::string_view text, double size, double room);

// A text measured once and then cut to fit as often as needed, in time that does
// not grow with its length: the name and the date of every page's footer, which a
// session file may make as long as it likes.
class MeasuredText {
public:
    explicit MeasuredText(std::string_view text);
    // As cut_to_fit(text, size, room).
    std::string cut_to_fit(double size, double room) const;

private:
    std::string text_;
    long width_ = 0;            // the whole text's, in thousandths of the font size
    std::u32string chars_;      // its characters
    std::vector<long> before_;  // before_[i]: the width of the first i characters
};

// The footer of page `number` of `count`, from the name ("Last, First") and the
// test date ("Test Date: ...") measured once for all pages. `date` is absent where
// the record has no test date.
ReportPage footer_lines(const MeasuredText* name, const MeasuredText* date, std::size_t number,
                        std::size_t count);

// The report of the record, laid out: the item pages of report_lines, unchanged;
// then the Results page; then the footers, once the page count is known.
Report lay_out_report(const SessionRecord& record, const ItemTexts& questions);

// A score as the report prints it: the stored number in full, or "None".
std::string report_score_text(const StoredScore& score);

#ifdef ORVEL_WITH_PDF
// The laid-out report as a PDF document in Helvetica, WinAnsi encoded, with the
// embedded fonts of report_fonts.h only where a text needs them, and the chart in
// vector shapes. Throws PdfError (core/report/pdf_writer.h) when the PDF
// library refuses.
std::string report_pdf(const Report& report);
#endif

}  // namespace orvel
