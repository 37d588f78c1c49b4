#include "core/report/report_fonts.h"

#include "core/report/pdf_writer.h"
#include "core/text/helvetica_metrics.h"
#include "core/text/utf8.h"

#ifdef ORVEL_WITH_PDF
#include <hpdf.h>
#include <hpdf_doc.h>      // HPDF_GetFontDef
#include <hpdf_fontdef.h>  // HPDF_TTFontDef_GetGlyphid

#include <array>
#include <mutex>
#include <unordered_map>
#endif

namespace orvel {

std::string_view report_font_file(ReportFont font) {
    switch (font) {
        case ReportFont::sans:
            return REPORT_SANS_FONT_FILE;
        case ReportFont::cjk:
            return REPORT_CJK_FONT_FILE;
        case ReportFont::hangul:
            return REPORT_HANGUL_FONT_FILE;
        case ReportFont::helvetica:
            break;
    }
    return {};
}

namespace {

// How one character is drawn: in which font, as which character (itself, or the
// replacement) and how wide.
struct Placement {
    ReportFont font = ReportFont::helvetica;
    char32_t drawn = U'?';  // in an embedded font
    char byte = '?';        // in Helvetica, WinAnsi
    int width = 0;
};

#ifdef ORVEL_WITH_PDF

constexpr char32_t QUESTION_MARK = U'?';

// Characters that are drawn as the replacement even where a font has a glyph for
// them: those of scripts that need their letters joined, reordered or stacked, the
// marks that switch the writing direction, controls, private use, and everything
// past the Basic Multilingual Plane (which the PDF library cannot encode).
bool can_lay_out(char32_t c) {
    struct Range {
        char32_t first;
        char32_t last;
    };
    static constexpr std::array<Range, 16> NOT_LAID_OUT = {{
        {0x0000, 0x001F},  // controls
        {0x007F, 0x009F},
        {0x0590, 0x08FF},  // Hebrew, Arabic, Syriac, Thaana, N'Ko, Samaritan, Mandaic ...
        {0x0900, 0x0DFF},  // the Indic scripts and Sinhala
        {0x0E00, 0x0FFF},  // Thai, Lao, Tibetan
        {0x1000, 0x109F},  // Myanmar
        {0x1100, 0x11FF},  // Hangul jamo, which combine into syllables
        {0x1780, 0x18AF},  // Khmer, Mongolian
        {0x1A00, 0x1CFF},  // Buginese to Vedic extensions
        {0x200E, 0x200F},  // direction marks and embeddings
        {0x202A, 0x202E},
        {0x2066, 0x2069},
        {0xA800, 0xABFF},  // Syloti Nagri to Meetei Mayek, and Hangul jamo extensions
        {0xD800, 0xF8FF},  // surrogates, private use
        {0xFB1D, 0xFDFF},  // Hebrew and Arabic presentation forms
        {0xFE70, 0xFEFF},  // Arabic presentation forms, byte order mark
    }};
    if (c > 0xFFFF || c == 0xFFFE || c == 0xFFFF) return false;
    for (const Range& range : NOT_LAID_OUT) {
        if (c >= range.first && c <= range.last) return false;
    }
    return true;
}

// The embedded fonts' glyphs and widths, as the PDF library reads the files, kept
// in a document of its own that is never written. Loaded on the first character
// that Helvetica cannot draw, then kept for the run of the program.
class EmbeddedFonts {
public:
    static EmbeddedFonts& instance() {
        static EmbeddedFonts fonts;
        return fonts;
    }

    Placement place(char32_t c) {
        const std::lock_guard<std::mutex> lock(mutex_);
        const auto found = placed_.find(c);
        if (found != placed_.end()) return found->second;
        const Placement placement = choose(c);
        placed_.emplace(c, placement);
        return placement;
    }

    EmbeddedFonts(const EmbeddedFonts&) = delete;
    EmbeddedFonts& operator=(const EmbeddedFonts&) = delete;

private:
    struct Face {
        bool loaded = false;
        HPDF_Font font = nullptr;  // none where the file cannot be read
        HPDF_FontDef definition = nullptr;
    };

    EmbeddedFonts() = default;
    ~EmbeddedFonts() {
        if (doc_ != nullptr) HPDF_Free(doc_);
    }

    Placement choose(char32_t c) {
        if (can_lay_out(c)) {
            for (ReportFont font : {ReportFont::sans, ReportFont::cjk, ReportFont::hangul}) {
                if (has_glyph(font, c)) return {font, c, '?', width(font, c)};
            }
        }
        if (has_glyph(ReportFont::sans, REPLACEMENT_CHARACTER)) {
            return {ReportFont::sans, REPLACEMENT_CHARACTER, '?',
                    width(ReportFont::sans, REPLACEMENT_CHARACTER)};
        }
        // Not even the replacement can be drawn (the font is not installed).
        return {ReportFont::helvetica, QUESTION_MARK, '?',
                helvetica_glyph_width(static_cast<unsigned char>(QUESTION_MARK))};
    }

    bool has_glyph(ReportFont font, char32_t c) {
        const Face& f = face(font);
        return f.font != nullptr &&
               HPDF_TTFontDef_GetGlyphid(f.definition, static_cast<HPDF_UINT16>(c)) != 0;
    }

    int width(ReportFont font, char32_t c) {
        return static_cast<int>(
            HPDF_Font_GetUnicodeWidth(face(font).font, static_cast<HPDF_UNICODE>(c)));
    }

    Face& face(ReportFont font) {
        Face& f = font == ReportFont::sans ? sans_ : font == ReportFont::cjk ? cjk_ : hangul_;
        if (f.loaded) return f;
        f.loaded = true;
        if (doc_ == nullptr) {
            doc_ = HPDF_New(nullptr, nullptr);
            if (doc_ == nullptr) return f;
            HPDF_UseUTFEncodings(doc_);
        }
        const std::string file(report_font_file(font));
        const char* name = load_truetype_font(doc_, file, false);
        if (name != nullptr) {
            f.definition = HPDF_GetFontDef(doc_, name);
            f.font = HPDF_GetFont(doc_, name, "UTF-8");
        }
        if (f.font == nullptr || f.definition == nullptr) {
            f.font = nullptr;
            HPDF_ResetError(doc_);
        }
        return f;
    }

    std::mutex mutex_;
    HPDF_Doc doc_ = nullptr;
    Face sans_;
    Face cjk_;
    Face hangul_;
    std::unordered_map<char32_t, Placement> placed_;
};

Placement place(char32_t c) {
    if (const std::optional<char> byte = winansi_code(c)) {
        return {ReportFont::helvetica, c, *byte,
                helvetica_glyph_width(static_cast<unsigned char>(*byte))};
    }
    return EmbeddedFonts::instance().place(c);
}

#else

Placement place(char32_t c) {
    const std::string byte = to_winansi(encode_utf8(std::u32string_view(&c, 1)));
    return {ReportFont::helvetica, c, byte[0], helvetica_char_width(c)};
}

#endif

}  // namespace

std::vector<ReportRun> report_runs(std::string_view utf8) {
    std::vector<ReportRun> runs;
    for (const char32_t c : decode_utf8(utf8)) {
        const Placement placement = place(c);
        if (runs.empty() || runs.back().font != placement.font) {
            runs.push_back({placement.font, {}, 0});
        }
        ReportRun& run = runs.back();
        if (placement.font == ReportFont::helvetica) {
            run.bytes += placement.byte;
        } else {
            run.bytes += encode_utf8(std::u32string_view(&placement.drawn, 1));
        }
        run.width += placement.width;
    }
    if (runs.empty()) runs.push_back({});
    return runs;
}

int report_char_width(char32_t c) { return place(c).width; }

double report_text_width(std::string_view utf8, double size) {
    long units = 0;
    for (const ReportRun& run : report_runs(utf8)) units += run.width;
    return static_cast<double>(units) * size / 1000.0;
}

}  // namespace orvel
