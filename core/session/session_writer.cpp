#include "core/session/session_file.h"

#include "core/text/utf8.h"

#include <string>
#include <utility>
#include <vector>

namespace orvel {
namespace {

// ---- Writing -------------------------------------------------------------------
//
// The session text is written by this small writer, not by nlohmann's dump(), which
// the reader (session_reader.cpp) uses, because the file's exact bytes matter and dump()
// gives other ones:
// - Line ends: dump() ends every line with "\n"; the file takes the platform's
//   line end (SESSION_LINE_END, "\r\n" on Windows).
// - Bad bytes: dump() throws on text that is not well-formed UTF-8, which would
//   make a Save fail over one stray byte; here every ill-formed sequence is
//   written as U+FFFD (as "\ufffd") and the rest of the text is kept.
// - Numbers: a score read as an integer is written back as that integer, a real
//   one in the shortest text that reads back to the same double, with at least
//   one digit after the point and an exponent only below 1e-4 or from 1e16 on
//   (score_text). dump() turns to the exponent form already at 1e15 and writes a
//   number that is not finite as null.

constexpr char HEX_DIGITS[] = "0123456789abcdef";

void append_u_escape(std::string& out, unsigned unit) {
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += HEX_DIGITS[(unit >> shift) & 0xF];
}

void append_string(std::string& out, std::string_view text) {
    out += '"';
    std::size_t i = 0;
    while (i < text.size()) {
        // An ill-formed byte is written as U+FFFD, so the text written is always
        // well-formed.
        const CodePoint point = code_point_at(text, i);
        i += point.length;
        const char32_t c = point.value;
        switch (c) {
            case '"':
                out += "\\\"";
                continue;
            case '\\':
                out += "\\\\";
                continue;
            case '\n':
                out += "\\n";
                continue;
            case '\r':
                out += "\\r";
                continue;
            case '\t':
                out += "\\t";
                continue;
            case '\b':
                out += "\\b";
                continue;
            case '\f':
                out += "\\f";
                continue;
            default:
                break;
        }
        if (c >= 0x20 && c < 0x7F) {
            out += static_cast<char>(c);
        } else if (c <= 0xFFFF) {
            append_u_escape(out, static_cast<unsigned>(c));
        } else {
            const auto v = static_cast<unsigned>(c - 0x10000);
            append_u_escape(out, 0xD800 + (v >> 10));
            append_u_escape(out, 0xDC00 + (v & 0x3FF));
        }
    }
    out += '"';
}

// Lines of one object or array: each member or entry on a line of its own, a
// comma after every one but the last, two blanks of indent per level.
class Writer {
public:
    explicit Writer(std::string_view line_end) : line_end_(line_end) {}

    void open_document() { out_ += '{'; }
    void open_member(int depth, std::string_view key, char bracket) {
        start(depth, key);
        out_ += bracket;
        first_ = true;
    }
    void close(int depth, char bracket) {
        out_ += line_end_;
        out_.append(static_cast<std::size_t>(2 * depth), ' ');
        out_ += bracket;
        first_ = false;
    }
    void string_member(int depth, std::string_view key, std::string_view value) {
        start(depth, key);
        append_string(out_, value);
    }
    void score_member(int depth, std::string_view key, const StoredScore& score) {
        start(depth, key);
        out_ += score ? score_text(*score) : "null";
    }
    void string_array_member(int depth, std::string_view key,
                             const std::vector<std::string>& values) {
        if (values.empty()) {
            start(depth, key);
            out_ += "[]";
            return;
        }
        open_member(depth, key, '[');
        for (const std::string& value : values) string_member(depth + 1, {}, value);
        close(depth, ']');
    }

    std::string take() { return std::move(out_); }

private:
    void start(int depth, std::string_view key) {
        if (!first_) out_ += ',';
        first_ = false;
        out_ += line_end_;
        out_.append(static_cast<std::size_t>(2 * depth), ' ');
        if (!key.empty()) {
            append_string(out_, key);
            out_ += ": ";
        }
    }

    std::string_view line_end_;
    std::string out_;
    bool first_ = true;
};

}  // namespace

std::string session_text(const SessionRecord& record, std::string_view line_end) {
    Writer w(line_end);
    w.open_document();
    w.string_member(1, "app_name", record.app_name);
    w.string_member(1, "publisher", record.publisher);

    const auto& p = record.patient;
    w.open_member(1, "patient", '{');
    w.string_member(2, "first_name", p.first_name);
    w.string_member(2, "last_name", p.last_name);
    w.string_member(2, "test_date", p.test_date.value_or(""));
    w.string_member(2, "dob", p.dob);
    w.string_member(2, "age", p.age);
    w.string_member(2, "gender", p.gender);
    w.string_member(2, "clinician", p.clinician);
    w.close(1, '}');

    const auto& c = record.config;
    w.open_member(1, "config", '{');
    w.string_member(2, "form", c.form);
    w.string_member(2, "layout", c.layout);
    w.string_member(2, "test_type", c.test_type);
    w.close(1, '}');

    static const std::vector<std::string> NONE;
    w.string_array_member(1, "responses_unaided",
                          record.responses_unaided ? *record.responses_unaided : NONE);
    w.string_array_member(1, "responses_aided",
                          record.responses_aided ? *record.responses_aided : NONE);

    const auto& s = record.scores;
    w.open_member(1, "scores", '{');
    w.score_member(2, "global_unaided", s.global_unaided);
    w.score_member(2, "global_aided", s.global_aided);
    w.score_member(2, "global_benefit", s.global_benefit);
    w.close(1, '}');

    w.close(0, '}');
    return w.take();
}

}  // namespace orvel
