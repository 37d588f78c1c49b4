// The PDF writer: text strings in a standard (non-embedded) font or in embedded
// TrueType fonts, and filled
// polygons and straight lines, on pages of one size, assembled in memory. The caller writes the
// finished bytes to a file, so that a failed write never leaves a partial document under the chosen
// name.
//
// Built only with ORVEL_WITH_PDF (libharu); without it the program reports that
// PDF reports are not available.
#pragma once

#ifdef ORVEL_WITH_PDF

#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct _HPDF_Doc_Rec;  // libharu's document

namespace orvel {

// Loads the TrueType font in `file` into the libharu document `pdf`, to embed or
// only to measure: the one way both load a font. Its name, or null where the file
// cannot be read as one.
const char* load_truetype_font(_HPDF_Doc_Rec* pdf, const std::string& file, bool embedding);

// A point on the page in points, measured from its bottom-left corner.
struct PdfPoint {
    double x = 0;
    double y = 0;
};

// A colour by its red, green and blue parts, each from 0 to 1.
struct PdfColour {
    double red = 0;
    double green = 0;
    double blue = 0;
};

// Anything the PDF library refuses. what() is a sentence for the user.
class PdfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PdfWriter {
public:
    // Starts a document whose pages measure width x height points.
    PdfWriter(double width, double height);
    ~PdfWriter();
    PdfWriter(const PdfWriter&) = delete;
    PdfWriter& operator=(const PdfWriter&) = delete;

    // Selects one of the standard fonts ("Helvetica") in WinAnsi encoding for the
    // strings drawn after it, on this page and on the following ones.
    void set_font(std::string_view standard_font, double size);

    // Selects the TrueType font in `file` for the strings drawn after it, which are then
    // UTF-8, of characters of the Basic Multilingual Plane. The font is embedded with
    // the glyphs drawn in it, and a reader gets back the characters drawn. Throws
    // PdfError where the file cannot be read as a TrueType font.
    void set_embedded_font(const std::string& file, double size);

    // Draws `text` with its left end at x and its baseline at y, measured from the
    // bottom-left corner: bytes in WinAnsi encoding for a standard font, UTF-8 for an
    // embedded one, no NUL byte. The first string or shape after the start or after
    // end_page() opens a new page. An empty string draws nothing.
    void draw_string(double x, double y, std::string_view text);

    // The colour of the strings and fills drawn after it, and of the lines and
    // outlines; both start black and hold on the following pages too.
    void set_fill_colour(const PdfColour& colour);
    void set_stroke_colour(const PdfColour& colour);

    // Fills the closed polygon through `points` (at least three) in the fill
    // colour; with an outline width above 0 it also draws its outline.
    void fill_polygon(const std::vector<PdfPoint>& points, double outline_width = 0);

    // Draws a straight line `width` points thick, with square-cut ends.
    void stroke_line(PdfPoint from, PdfPoint to, double width);

    // Ends the current page; the next string is drawn on a new one.
    void end_page();

    // Completes the document and returns its bytes. The writer is spent afterwards.
    std::string finish();

private:
    struct Doc;
    Doc& doc();  // the open document; throws once the writer is spent
    void ensure_page();
    void apply_colours();  // the document's colours on the open page
    void select_font(const std::string& key, double size);  // one loaded before
    void keep_glyph_parts();
    void trim_font_tables();
    void write_unicode_maps();
    void check(unsigned long status, const char* what);

    std::unique_ptr<Doc> doc_;
};

}  // namespace orvel

#endif  // ORVEL_WITH_PDF
