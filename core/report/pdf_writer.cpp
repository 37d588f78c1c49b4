#include "core/report/pdf_writer.h"

#ifdef ORVEL_WITH_PDF

#include <hpdf.h>

#include <cstdio>

namespace orvel {

struct PdfWriter::Doc {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;  // the open page, or none
    HPDF_REAL width = 0;
    HPDF_REAL height = 0;
    HPDF_Font font = nullptr;
    std::string font_name;
    HPDF_REAL font_size = 0;
    PdfColour fill;
    PdfColour stroke;

    ~Doc() {
        if (pdf != nullptr) HPDF_Free(pdf);
    }
};

namespace {

HPDF_REAL real(double value) { return static_cast<HPDF_REAL>(value); }

std::string error_text(HPDF_STATUS error, HPDF_STATUS detail, const char* what) {
    if (error == HPDF_FAILD_TO_ALLOC_MEM) return "There is not enough memory to write the PDF.";
    char text[160];
    std::snprintf(text, sizeof text, "The PDF library failed to %s (error 0x%04lX, detail %lu).",
                  what, static_cast<unsigned long>(error), static_cast<unsigned long>(detail));
    return text;
}

}  // namespace

PdfWriter::PdfWriter(double width, double height) : doc_(std::make_unique<Doc>()) {
    // Errors are read back from each call's status; no handler is needed.
    doc_->pdf = HPDF_New(nullptr, nullptr);
    if (doc_->pdf == nullptr) throw PdfError(error_text(HPDF_FAILD_TO_ALLOC_MEM, 0, ""));
    doc_->width = static_cast<HPDF_REAL>(width);
    doc_->height = static_cast<HPDF_REAL>(height);
    check(HPDF_SetCompressionMode(doc_->pdf, HPDF_COMP_ALL), "start the document");
}

PdfWriter::~PdfWriter() = default;

void PdfWriter::check(unsigned long status, const char* what) {
    if (status == HPDF_OK) return;
    const HPDF_STATUS detail = HPDF_GetErrorDetail(doc_->pdf);
    HPDF_ResetError(doc_->pdf);
    throw PdfError(error_text(status, detail, what));
}

PdfWriter::Doc& PdfWriter::doc() {
    if (!doc_) throw PdfError("The PDF document was already completed.");
    return *doc_;
}

void PdfWriter::set_font(std::string_view standard_font, double size) {
    doc();
    if (doc_->font == nullptr || doc_->font_name != standard_font) {
        const std::string name(standard_font);
        HPDF_Font font = HPDF_GetFont(doc_->pdf, name.c_str(), "WinAnsiEncoding");
        if (font == nullptr) {
            check(HPDF_GetError(doc_->pdf), "load the font");
            throw PdfError("The PDF library has no font named " + name + ".");
        }
        doc_->font = font;
        doc_->font_name = name;
    }
    doc_->font_size = static_cast<HPDF_REAL>(size);
    if (doc_->page != nullptr) {
        check(HPDF_Page_SetFontAndSize(doc_->page, doc_->font, doc_->font_size), "set the font");
    }
}

void PdfWriter::ensure_page() {
    if (doc_->page != nullptr) return;
    HPDF_Page page = HPDF_AddPage(doc_->pdf);
    if (page == nullptr) {
        check(HPDF_GetError(doc_->pdf), "add a page");
        throw PdfError("The PDF library could not add a page.");
    }
    check(HPDF_Page_SetWidth(page, doc_->width), "size the page");
    check(HPDF_Page_SetHeight(page, doc_->height), "size the page");
    doc_->page = page;
    if (doc_->font != nullptr) {
        check(HPDF_Page_SetFontAndSize(page, doc_->font, doc_->font_size), "set the font");
    }
    apply_colours();
}

void PdfWriter::apply_colours() {
    const PdfColour& f = doc_->fill;
    const PdfColour& s = doc_->stroke;
    check(HPDF_Page_SetRGBFill(doc_->page, real(f.red), real(f.green), real(f.blue)),
          "set a colour");
    check(HPDF_Page_SetRGBStroke(doc_->page, real(s.red), real(s.green), real(s.blue)),
          "set a colour");
}

void PdfWriter::set_fill_colour(const PdfColour& colour) {
    doc().fill = colour;
    if (doc_->page != nullptr) apply_colours();
}

void PdfWriter::set_stroke_colour(const PdfColour& colour) {
    doc().stroke = colour;
    if (doc_->page != nullptr) apply_colours();
}

void PdfWriter::fill_polygon(const std::vector<PdfPoint>& points, double outline_width) {
    doc();
    if (points.size() < 3) throw PdfError("A polygon needs at least three points.");
    ensure_page();
    HPDF_Page page = doc_->page;
    // The line width is part of the state a path starts with.
    if (outline_width > 0) {
        check(HPDF_Page_SetLineWidth(page, real(outline_width)), "draw a shape");
    }
    check(HPDF_Page_MoveTo(page, real(points[0].x), real(points[0].y)), "draw a shape");
    for (std::size_t i = 1; i < points.size(); ++i) {
        check(HPDF_Page_LineTo(page, real(points[i].x), real(points[i].y)), "draw a shape");
    }
    check(HPDF_Page_ClosePath(page), "draw a shape");
    if (outline_width > 0) {
        check(HPDF_Page_FillStroke(page), "draw a shape");
    } else {
        check(HPDF_Page_Fill(page), "draw a shape");
    }
}

void PdfWriter::stroke_line(PdfPoint from, PdfPoint to, double width) {
    doc();
    ensure_page();
    HPDF_Page page = doc_->page;
    check(HPDF_Page_SetLineWidth(page, real(width)), "draw a line");
    check(HPDF_Page_SetLineCap(page, HPDF_BUTT_END), "draw a line");
    check(HPDF_Page_MoveTo(page, real(from.x), real(from.y)), "draw a line");
    check(HPDF_Page_LineTo(page, real(to.x), real(to.y)), "draw a line");
    check(HPDF_Page_Stroke(page), "draw a line");
}

void PdfWriter::draw_string(double x, double y, std::string_view winansi) {
    if (winansi.empty()) return;
    doc();
    if (doc_->font == nullptr) throw PdfError("No font was chosen before drawing text.");
    ensure_page();
    const std::string text(winansi);
    HPDF_Page page = doc_->page;
    check(HPDF_Page_BeginText(page), "draw text");
    check(
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), text.c_str()),
        "draw text");
    check(HPDF_Page_EndText(page), "draw text");
}

void PdfWriter::end_page() { doc().page = nullptr; }

std::string PdfWriter::finish() {
    doc();
    // A document needs at least one page, even an empty one.
    if (HPDF_GetCurrentPage(doc_->pdf) == nullptr) ensure_page();
    check(HPDF_SaveToStream(doc_->pdf), "complete the document");
    std::string bytes(HPDF_GetStreamSize(doc_->pdf), '\0');
    std::size_t done = 0;
    while (done < bytes.size()) {
        HPDF_UINT32 size = static_cast<HPDF_UINT32>(bytes.size() - done);
        const HPDF_STATUS status = HPDF_ReadFromStream(
            doc_->pdf, reinterpret_cast<HPDF_BYTE*>(bytes.data() + done), &size);
        done += size;
        if (status == HPDF_STREAM_EOF) break;
        check(status, "complete the document");
        if (size == 0) break;
    }
    if (done != bytes.size()) {
        check(HPDF_GetError(doc_->pdf), "complete the document");
        throw PdfError("The PDF library gave back an incomplete document.");
    }
    doc_.reset();
    return bytes;
}

}  // namespace orvel

#endif  // ORVEL_WITH_PDF
