// Which font draws each character of the report, and how wide it is.
//
// Helvetica, one of the PDF standard fonts and never embedded, draws every
// character that WinAnsi holds, so a report in those characters embeds no font at
// all. Any other character is drawn in a TrueType font embedded with just the glyphs
// the report uses: DejaVu Sans for Latin, Greek and Cyrillic letters (and most other
// alphabets), Droid Sans Fallback for Chinese and Japanese, and NanumGothic for
// the Korean syllables, which Droid mostly lacks. Scripts whose letters join or
// change shape with their neighbours, or that run from right to left (Arabic,
// Hebrew, the Indic scripts, Thai ...), are not laid out: each of their
// characters, like any character that no installed font has, prints as the
// replacement character U+FFFD, visibly, and reads back as U+FFFD.
//
// Without libharu every character is measured as Helvetica draws its WinAnsi form,
// since no PDF is written.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvel {

enum class ReportFont { helvetica, sans, cjk, hangul };

// The font files, where Debian's packages fonts-dejavu-core, fonts-droid-fallback
// and fonts-nanum put them.
inline constexpr std::string_view REPORT_SANS_FONT_FILE =
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr std::string_view REPORT_CJK_FONT_FILE =
    "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf";
inline constexpr std::string_view REPORT_HANGUL_FONT_FILE =
    "/usr/share/fonts/truetype/nanum/NanumGothic.ttf";

// The file of an embedded font; empty for Helvetica.
std::string_view report_font_file(ReportFont font);

// A stretch of text in one font.
struct ReportRun {
    ReportFont font = ReportFont::helvetica;
    std::string bytes;  // WinAnsi for Helvetica, UTF-8 for an embedded font
    long width = 0;     // in thousandths of the font size
    friend bool operator==(const ReportRun&, const ReportRun&) = default;
};

// `utf8` as the runs that draw it, left to right. A text that WinAnsi holds (the
// empty text too) is one Helvetica run, its bytes those of to_winansi.
std::vector<ReportRun> report_runs(std::string_view utf8);

// The advance width of `c` as the report draws it, in thousandths of the font size.
int report_char_width(char32_t c);

// The width in points of `utf8` drawn at `size` points as report_runs draws it.
double report_text_width(std::string_view utf8, double size);

}  // namespace orvel
