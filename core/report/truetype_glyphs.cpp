/*
 * Finds the glyphs a composite glyph is built from by walking from glyph to part until no new
 * number turns up. Glyphs locates the four tables it needs once, in its constructor, and then
 * answers for one glyph at a time; glyph_parts keeps the work list and the set of numbers met. A
 * read outside the font's bytes gives no value, which shortens the result or leaves it empty
 * instead of raising an error.
 */
#include "core/report/truetype_glyphs.h"

#include <optional>
#include <set>

namespace orvel {
namespace {

// Big-endian reads that fail, rather than read past the end.
class Bytes {
public:
    explicit Bytes(std::string_view data) : data_(data) {}

    std::optional<std::uint32_t> u16(std::size_t at) const { return read(at, 2); }
    std::optional<std::uint32_t> u32(std::size_t at) const { return read(at, 4); }

private:
    std::optional<std::uint32_t> read(std::size_t at, std::size_t length) const {
        // The first test keeps the subtraction from wrapping below zero, and subtracting avoids
        // the overflow that at + length could have.
        if (at > data_.size() || data_.size() - at < length) return std::nullopt;
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < length; ++i) {
            value = value << 8 | static_cast<unsigned char>(data_[at + i]);
        }
        return value;
    }

    std::string_view data_;
};

struct Table {
    std::size_t offset = 0;
    std::size_t length = 0;
};

// Searches the table directory: 16-byte records from byte 12, with the tag first, the offset at 8
// and the length at 12. For i = 2 the record starts at 44. The tag needs four characters, since
// all four are indexed.
std::optional<Table> find_table(const Bytes& font, std::string_view tag) {
    const auto count = font.u16(4);
    if (!count) return std::nullopt;
    for (std::size_t i = 0; i < *count; ++i) {
        const std::size_t record = 12 + 16 * i;
        const auto name = font.u32(record);
        const auto offset = font.u32(record + 8);
        const auto length = font.u32(record + 12);
        if (!name || !offset || !length) return std::nullopt;
        const std::uint32_t wanted = static_cast<std::uint32_t>(
            static_cast<unsigned char>(tag[0]) << 24 | static_cast<unsigned char>(tag[1]) << 16 |
            static_cast<unsigned char>(tag[2]) << 8 | static_cast<unsigned char>(tag[3]));
        if (*name == wanted) return Table{*offset, *length};
    }
    return std::nullopt;
}

class Glyphs {
public:
    explicit Glyphs(std::string_view data) : font_(data) {
        const auto head = find_table(font_, "head");
        const auto maxp = find_table(font_, "maxp");
        const auto loca = find_table(font_, "loca");
        const auto glyf = find_table(font_, "glyf");
        // Leaving early keeps count_ at 0, so has() turns down every glyph.
        if (!head || !maxp || !loca || !glyf) return;
        const auto long_offsets = font_.u16(head->offset + 50);
        const auto count = font_.u16(maxp->offset + 4);
        if (!long_offsets || !count) return;
        long_offsets_ = *long_offsets != 0;
        count_ = *count;
        loca_ = loca->offset;
        glyf_ = *glyf;
    }

    // The glyphs that `glyph` names as its parts, one level down.
    std::vector<std::uint16_t> direct_parts(std::uint16_t glyph) const {
        std::vector<std::uint16_t> parts;
        const auto start = offset(glyph);
        // A glyph's data ends where the next one's begins, so loca has one entry more than there
        // are glyphs and offset() accepts count_ itself. Equal offsets mean a glyph without an
        // outline.
        const auto end = offset(glyph + 1u);
        if (!start || !end || *end <= *start || *end > glyf_.length) return parts;
        const std::size_t base = glyf_.offset + *start;
        const auto contours = font_.u16(base);
        if (!contours || (*contours & 0x8000) == 0) return parts;  // a simple glyph
        constexpr std::uint32_t WORDS = 0x0001, SCALE = 0x0008, MORE = 0x0020, XY_SCALE = 0x0040,
                                TWO_BY_TWO = 0x0080;
        std::size_t at = base + 10;  // past the glyph's header
        while (at < glyf_.offset + *end) {
            const auto flags = font_.u16(at);
            const auto part = font_.u16(at + 2);
            if (!flags || !part) break;
            parts.push_back(static_cast<std::uint16_t>(*part));
            // A part's record is four bytes, two arguments of one or two bytes each, and an
            // optional transform. Flags 0x0029 (WORDS, SCALE and MORE) give 4 + 4 + 2 = 10 bytes.
            at += 4 + ((*flags & WORDS) != 0 ? 4 : 2);
            if ((*flags & SCALE) != 0) at += 2;
            if ((*flags & XY_SCALE) != 0) at += 4;
            if ((*flags & TWO_BY_TWO) != 0) at += 8;
            if ((*flags & MORE) == 0) break;
        }
        return parts;
    }

    bool has(std::uint32_t glyph) const { return glyph < count_; }

private:
    std::optional<std::size_t> offset(std::uint32_t glyph) const {
        if (glyph > count_) return std::nullopt;
        if (long_offsets_) return font_.u32(loca_ + 4 * glyph);
        const auto half = font_.u16(loca_ + 2 * glyph);
        if (!half) return std::nullopt;
        // Short entries store half the offset: 0x0123 stands for 0x0246.
        return std::size_t{*half} * 2;
    }

    Bytes font_;
    bool long_offsets_ = false;
    std::uint32_t count_ = 0;
    std::size_t loca_ = 0;
    Table glyf_;
};

}  // namespace

std::vector<std::uint16_t> glyph_parts(std::string_view font, std::uint16_t glyph) {
    const Glyphs glyphs(font);
    std::vector<std::uint16_t> parts;
    // Starting with the glyph itself keeps it out of its own parts, and the set ends the walk when
    // glyphs refer to each other in a circle.
    std::set<std::uint16_t> seen{glyph};
    std::vector<std::uint16_t> pending{glyph};
    while (!pending.empty()) {
        const std::uint16_t next = pending.back();
        pending.pop_back();
        // A part number beyond the glyph count stays listed but is not followed.
        if (!glyphs.has(next)) continue;
        for (const std::uint16_t part : glyphs.direct_parts(next)) {
            if (seen.insert(part).second) {
                parts.push_back(part);
                pending.push_back(part);
            }
        }
    }
    return parts;
}

}  // namespace orvel
