#include "core/report/pdf_writer.h"

#ifdef ORVEL_WITH_PDF

#include <hpdf.h>
#include <hpdf_doc.h>      // HPDF_GetFontDef
#include <hpdf_font.h>     // an embedded font's widths and glyph map
#include <hpdf_fontdef.h>  // which glyphs an embedded font keeps
#include <hpdf_objects.h>  // a font's ToUnicode stream
#include <hpdf_streams.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "core/report/truetype_glyphs.h"
#include "core/text/utf8.h"

namespace orvel {

struct PdfWriter::Doc {
    HPDF_Doc pdf = nullptr;
    HPDF_Page page = nullptr;  // the open page, or none
    HPDF_REAL width = 0;
    HPDF_REAL height = 0;
    HPDF_Font font = nullptr;
    std::string font_name;  // a standard font's name, or an embedded font's file
    HPDF_REAL font_size = 0;
    // The embedded fonts by file, with the characters drawn in each.
    struct Embedded {
        HPDF_Font font = nullptr;
        HPDF_FontDef definition = nullptr;
        std::set<char32_t> drawn;
    };
    std::map<std::string, Embedded> embedded;
    Embedded* embedded_font = nullptr;  // the one selected, if it is embedded
    bool utf8_encoder = false;          // the library's, which embedded fonts use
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

const char* load_truetype_font(HPDF_Doc pdf, const std::string& file, bool embedding) {
    return HPDF_LoadTTFontFromFile(pdf, file.c_str(), embedding ? HPDF_TRUE : HPDF_FALSE);
}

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
    }
    doc_->embedded_font = nullptr;
    select_font(std::string(standard_font), size);
}

void PdfWriter::set_embedded_font(const std::string& file, double size) {
    doc();
    auto found = doc_->embedded.find(file);
    if (found == doc_->embedded.end()) {
        if (!doc_->utf8_encoder) {
            check(HPDF_UseUTFEncodings(doc_->pdf), "load a font");
            doc_->utf8_encoder = true;
        }
        const char* name = load_truetype_font(doc_->pdf, file, true);
        HPDF_Font font = name != nullptr ? HPDF_GetFont(doc_->pdf, name, "UTF-8") : nullptr;
        HPDF_FontDef definition = name != nullptr ? HPDF_GetFontDef(doc_->pdf, name) : nullptr;
        if (font == nullptr || definition == nullptr || definition->attr == nullptr) {
            HPDF_ResetError(doc_->pdf);
            throw PdfError("The PDF library could not read the font file " + file + ".");
        }
        found = doc_->embedded.emplace(file, Doc::Embedded{font, definition, {}}).first;
    }
    doc_->font = found->second.font;
    doc_->embedded_font = &found->second;
    select_font(file, size);
}

void PdfWriter::select_font(const std::string& key, double size) {
    doc_->font_name = key;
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

void PdfWriter::draw_string(double x, double y, std::string_view bytes) {
    if (bytes.empty()) return;
    doc();
    if (doc_->font == nullptr) throw PdfError("No font was chosen before drawing text.");
    ensure_page();
    if (doc_->embedded_font != nullptr) {
        for (const char32_t c : decode_utf8(bytes)) {
            // The font's codes are UTF-16 units: two bytes, no surrogate pairs.
            if (c > 0xFFFF) throw PdfError("An embedded font draws no character past U+FFFF.");
            doc_->embedded_font->drawn.insert(c);
        }
    }
    const std::string text(bytes);
    HPDF_Page page = doc_->page;
    // The library draws nothing of a string without width, such as a combining accent
    // on its own; a hair of spacing after each character gives it one.
    const bool no_width =
        doc_->embedded_font != nullptr && HPDF_Page_TextWidth(page, text.c_str()) == 0;
    check(HPDF_Page_BeginText(page), "draw text");
    if (no_width) check(HPDF_Page_SetCharSpace(page, 0.001F), "draw text");
    check(
        HPDF_Page_TextOut(page, static_cast<HPDF_REAL>(x), static_cast<HPDF_REAL>(y), text.c_str()),
        "draw text");
    if (no_width) check(HPDF_Page_SetCharSpace(page, 0), "draw text");
    check(HPDF_Page_EndText(page), "draw text");
}

void PdfWriter::end_page() { doc().page = nullptr; }

// The PDF library embeds the glyphs drawn and the parts of those that are
// composite, but not the parts' own parts: it would leave out the "o" that Greek
// omicron is drawn from, and with it most of "ό". So every part is marked used.
void PdfWriter::keep_glyph_parts() {
    for (auto& [file, embedded] : doc_->embedded) {
        auto* attr = static_cast<HPDF_TTFontDefAttr>(embedded.definition->attr);
        std::ifstream in(file, std::ios::binary);
        const std::string font((std::istreambuf_iterator<char>(in)), {});
        if (!in.good() && !in.eof()) {
            throw PdfError("The font file " + file + " could not be read again.");
        }
        std::vector<std::uint16_t> used;
        for (std::uint16_t glyph = 0; glyph < attr->num_glyphs; ++glyph) {
            if (attr->glyph_tbl.flgs[glyph] == 1) used.push_back(glyph);
        }
        for (const std::uint16_t glyph : used) {
            for (const std::uint16_t part : glyph_parts(font, glyph)) {
                if (part < attr->num_glyphs) attr->glyph_tbl.flgs[part] = 1;
            }
        }
    }
}

// The PDF library lists the width of every glyph of an embedded font, and maps
// every character to its glyph: tens of kilobytes of a font such as DejaVu Sans.
// Only the characters drawn are kept, with the widths the report measured.
void PdfWriter::trim_font_tables() {
    for (auto& [file, embedded] : doc_->embedded) {
        auto* attr = static_cast<HPDF_FontAttr>(embedded.font->attr);
        HPDF_Font descendant = attr != nullptr ? attr->descendant_font : nullptr;
        auto* widths =
            descendant != nullptr
                ? static_cast<HPDF_Array>(HPDF_Dict_GetItem(descendant, "W", HPDF_OCLASS_ARRAY))
                : nullptr;
        HPDF_Dict map = attr != nullptr ? attr->map_stream : nullptr;  // CIDToGIDMap
        if (widths == nullptr || map == nullptr || map->stream == nullptr) {
            HPDF_ResetError(doc_->pdf);
            throw PdfError("The PDF library made the font of " + file + " in an unknown way.");
        }
        HPDF_Array_Clear(widths);
        std::string glyphs;  // two bytes per character, up to the last one drawn
        HPDF_Array run = nullptr;
        char32_t next = 0;
        for (const char32_t c : embedded.drawn) {
            if (run == nullptr || c != next) {
                check(HPDF_Array_AddNumber(widths, static_cast<HPDF_INT32>(c)), "trim a font");
                run = HPDF_Array_New(doc_->pdf->mmgr);
                if (run == nullptr) check(HPDF_GetError(doc_->pdf), "trim a font");
                check(HPDF_Array_Add(widths, run), "trim a font");
            }
            const HPDF_INT width =
                HPDF_Font_GetUnicodeWidth(embedded.font, static_cast<HPDF_UNICODE>(c));
            check(HPDF_Array_AddNumber(run, width), "trim a font");
            next = c + 1;
            const HPDF_UINT16 glyph =
                HPDF_TTFontDef_GetGlyphid(embedded.definition, static_cast<HPDF_UINT16>(c));
            glyphs.resize(2 * (static_cast<std::size_t>(c) + 1), '\0');
            glyphs[2 * c] = static_cast<char>(glyph >> 8);
            glyphs[2 * c + 1] = static_cast<char>(glyph & 0xFF);
        }
        HPDF_MemStream_FreeData(map->stream);
        check(HPDF_Stream_Write(map->stream, reinterpret_cast<const HPDF_BYTE*>(glyphs.data()),
                                static_cast<HPDF_UINT>(glyphs.size())),
              "trim a font");
    }
}

// The PDF library gives an embedded font a ToUnicode map that readers cannot
// parse. Its codes are the characters' own (UTF-16, all in the Basic Multilingual
// Plane), so the map that replaces it lists each character drawn as itself.
void PdfWriter::write_unicode_maps() {
    for (auto& [file, embedded] : doc_->embedded) {
        auto* map =
            static_cast<HPDF_Dict>(HPDF_Dict_GetItem(embedded.font, "ToUnicode", HPDF_OCLASS_DICT));
        if (map == nullptr || map->stream == nullptr) {
            HPDF_ResetError(doc_->pdf);
            throw PdfError("The PDF library made the font of " + file + " without a map.");
        }
        std::string text =
            "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
            "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
            "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
            "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n";
        std::vector<char32_t> drawn(embedded.drawn.begin(), embedded.drawn.end());
        for (std::size_t start = 0; start < drawn.size(); start += 100) {
            const std::size_t count = std::min<std::size_t>(100, drawn.size() - start);
            text += std::to_string(count) + " beginbfchar\n";
            for (std::size_t i = start; i < start + count; ++i) {
                char entry[20];
                const auto code = static_cast<unsigned>(drawn[i]);
                std::snprintf(entry, sizeof entry, "<%04X> <%04X>\n", code, code);
                text += entry;
            }
            text += "endbfchar\n";
        }
        text += "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        HPDF_MemStream_FreeData(map->stream);
        check(HPDF_Stream_WriteStr(map->stream, text.c_str()), "write a font's map");
        // What described the map it replaces; a key that is not there is no fault.
        for (const char* key : {"CMapName", "CIDSystemInfo"}) HPDF_Dict_RemoveElement(map, key);
        HPDF_ResetError(doc_->pdf);
    }
}

std::string PdfWriter::finish() {
    doc();
    // A document needs at least one page, even an empty one.
    if (HPDF_GetCurrentPage(doc_->pdf) == nullptr) ensure_page();
    keep_glyph_parts();
    trim_font_tables();
    write_unicode_maps();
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
