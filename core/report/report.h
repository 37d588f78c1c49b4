// The lines of the PDF report and where each is drawn: one column of Helvetica
// text on US Letter pages, from the session record and the current item list.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/questionnaire/item_bank.h"
#include "core/questionnaire/score_value.h"
#include "core/session/session_record.h"

namespace orvel {

inline constexpr double REPORT_PAGE_WIDTH = 612;  // US Letter, in points
inline constexpr double REPORT_PAGE_HEIGHT = 792;
inline constexpr std::string_view REPORT_FONT = "Helvetica";
inline constexpr int REPORT_LEFT = 40;                // x of every line
inline constexpr int REPORT_RIGHT = 572;              // no line reaches past this x
inline constexpr int REPORT_TOP = 752;                // baseline of a page's first line
inline constexpr int REPORT_BOTTOM = 60;              // a line may stand at 60, never below
inline constexpr std::size_t REPORT_LINE_CHARS = 90;  // longest item text line

// One line of the report in drawing order. The text is UTF-8; an empty text draws
// nothing and still takes its gap.
struct ReportLine {
    std::string text;
    int size = 10;  // font size in points
    int gap = 12;   // how far the next line's baseline lies below this one
    friend bool operator==(const ReportLine&, const ReportLine&) = default;
};

// A line at its place on a page: the baseline's height above the bottom edge.
struct PlacedLine {
    std::string text;
    int size = 10;
    int y = 0;
    friend bool operator==(const PlacedLine&, const PlacedLine&) = default;
};
using ReportPage = std::vector<PlacedLine>;

// The whole report: the fixed lines from the record, then every item of
// `questions` with its text lines and its answer line. A fixed line or an answer
// line too wide for the page continues on lines of its own (fitted_lines), the
// line's gap coming after the last of them.
std::vector<ReportLine> report_lines(const SessionRecord& record, const ItemTexts& questions);

// The text lines of item `number` (1-based): "N. " and the text, broken so that no
// line holds more than REPORT_LINE_CHARS characters (not bytes), at the last blank
// within reach where there is one; continuation lines begin with three blanks.
std::vector<std::string> item_text_lines(int number, std::string_view text);

// `text` (UTF-8) as the lines that draw it in Helvetica at `size` points between
// REPORT_LEFT and REPORT_RIGHT, measured glyph by glyph. A text that fits stays one
// line. A longer one breaks at the last blank before which the text fits, though
// not among its first `keep` characters (a label such as "Name: "), and where no
// blank does, inside the word after the last character that fits. The blank at a
// break is not drawn; every line after the first begins with three blanks and holds
// at least one character of the text. So no line is longer than a page is wide,
// whatever the text.
std::vector<std::string> fitted_lines(std::string_view text, double size, std::size_t keep = 0);

// Places the lines top to bottom, starting each page at REPORT_TOP. After each
// line the height drops by its gap; once it falls below REPORT_BOTTOM the next
// line starts a new page. No page is left without a line.
std::vector<ReportPage> lay_out_pages(const std::vector<ReportLine>& lines);

// A score as the report prints it: the stored number in full, or "None".
std::string report_score_text(const StoredScore& score);

// The text in WinAnsi bytes for the standard fonts. Each character gives exactly
// one byte: itself where WinAnsi holds it, the base letter of any other Latin
// letter that has one ("Ł" gives "L"), and "?" for anything else (an invalid
// UTF-8 byte counts as one character).
std::string to_winansi(std::string_view utf8);

#ifdef ORVEL_WITH_PDF
// The laid-out pages as a PDF document in Helvetica, WinAnsi encoded. Throws
// PdfError (core/report/pdf_writer.h) when the PDF library refuses.
std::string report_pdf(const std::vector<ReportPage>& pages);
#endif

}  // namespace orvel
