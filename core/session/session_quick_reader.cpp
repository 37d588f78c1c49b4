#include "core/session/session_quick_reader.h"

#include "core/questionnaire/item_bank.h"
#include "core/session/session_file.h"
#include "core/text/utf8.h"

#include <array>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace orvel {
namespace {

// ---- The quick path ------------------------------------------------------------
//
// Nearly every file opened is one the program wrote: an object holding the
// record's members once each, as strings, null and plain numbers. QuickReader reads
// such a file in one pass over its bytes, straight into the record, without the
// parser's tree, its string copies or its lexer's byte-by-byte reading. It gives up
// on everything else: any error of the JSON text, anything the checks refuse, a
// member named twice in the same object, a number with an exponent or with more
// than 18 digits before its point, nesting deeper than MAX_SESSION_NESTING. The
// thorough reader then decides, with its own reasons. So what it accepts is always
// JSON text that the thorough reader accepts too, and it gives the same record.
//
// It runs before the checks of the bytes (no byte-order mark, UTF-8, no zero byte)
// and holds to them itself: it checks the UTF-8 of its strings, and a byte outside
// ASCII, or a zero byte, has no place in JSON elsewhere. So what it accepts passes
// them; a file it gives up on goes through them first, as before. A zero byte
// stands for the end of the text here.
// The bytes that end a run of a string's plain ASCII: its closing quote, an escape,
// the control characters, which JSON does not allow there, and the bytes of UTF-8
// sequences, which are checked.
constexpr auto ENDS_A_RUN = [] {
    std::array<bool, 256> ends{};
    for (int c = 0; c < 0x20; ++c) ends[static_cast<std::size_t>(c)] = true;
    for (int c = 0x80; c < 0x100; ++c) ends[static_cast<std::size_t>(c)] = true;
    ends['"'] = true;
    ends['\\'] = true;
    return ends;
}();

// JSON's white space.
constexpr auto IS_SPACE = [] {
    std::array<bool, 256> space{};
    for (const char c : {' ', '\t', '\n', '\r'}) space[static_cast<unsigned char>(c)] = true;
    return space;
}();

constexpr std::uint64_t EVERY_BYTE = 0x0101010101010101ULL;
constexpr std::uint64_t HIGH_BITS = 0x8080808080808080ULL;

// Eight bytes of the text as one word, the first in its lowest byte.
std::uint64_t word_at(const char* p) {
    std::uint64_t word = 0;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// `point` (no surrogate) in UTF-8 at the end of `out`.
void append_utf8(std::string& out, char32_t point) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (point < 0x80) {
        out += byte(point);
    } else if (point < 0x800) {
        const char two[] = {byte(0xC0 | (point >> 6)), byte(0x80 | (point & 0x3F))};
        out.append(two, 2);
    } else if (point < 0x10000) {
        const char three[] = {byte(0xE0 | (point >> 12)), byte(0x80 | ((point >> 6) & 0x3F)),
                              byte(0x80 | (point & 0x3F))};
        out.append(three, 3);
    } else {
        const char four[] = {byte(0xF0 | (point >> 18)), byte(0x80 | ((point >> 12) & 0x3F)),
                             byte(0x80 | ((point >> 6) & 0x3F)), byte(0x80 | (point & 0x3F))};
        out.append(four, 4);
    }
}

class QuickReader {
public:
    explicit QuickReader(std::string_view text)
        : text_(text), p_(text.data()), end_(text.data() + text.size()) {}

    // Reads the text into `record`, in place of what it held; false when the
    // thorough reader has to decide, and `record` then holds anything.
    bool read(SessionRecord& record) {
        clear(record);
        skip_space();
        if (!take('{')) return false;
        depth_ = 1;
        if (!top_members(record)) return false;
        skip_space();
        return p_ == end_;
    }

private:
    // Empties the texts of a record read before, keeping their room. Its lists
    // are written over as they are read.
    static void clear(SessionRecord& record) {
        record.app_name.clear();
        record.publisher.clear();
        SessionRecord::Patient& patient = record.patient;
        for (std::string* text : {&patient.first_name, &patient.last_name, &patient.dob,
                                  &patient.age, &patient.gender, &patient.clinician}) {
            text->clear();
        }
        patient.test_date.reset();
        record.config.form.clear();
        record.config.layout.clear();
        record.config.test_type.clear();
        record.scores = {};
    }

    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++p_;
        return true;
    }
    // JSON's white space lies below '!': most calls, where there is none, end at
    // the first test.
    void skip_space() {
        if (p_<end_&& static_cast<unsigned char>(*p_)> ' ') return;
        skip_space_run();
    }

    // The loops below run on a local pointer: stores through p_ would have the
    // compiler load it again after each byte, since a char may alias it.
    void skip_space_run() {
        const char* p = p_;
        if constexpr (std::endian::native == std::endian::little) {
            // Between the members the program writes a line end and a few blanks
            // of indent: those blanks are counted a word at a time.
            while (end_ - p > 8 && *p == '\n') {
                const std::uint64_t others = word_at(p + 1) ^ (' ' * EVERY_BYTE);
                if (others == 0) {
                    p += 9;
                    break;
                }
                p += 1 + std::countr_zero(others) / 8;
            }
        }
        while (p < end_ && IS_SPACE[static_cast<unsigned char>(*p)]) ++p;
        p_ = p;
    }

    // The end of the run of plain ASCII that starts at `p`: the first byte that
    // ENDS_A_RUN, or the end of the text. Eight bytes at a time where they are
    // there: the lowest byte that one of the tests below marks is the first that
    // ends the run, since a test marks no byte below the first it is true for.
    const char* run_end(const char* p) const {
        if constexpr (std::endian::native == std::endian::little) {
            const auto zero_bytes = [](std::uint64_t word) { return (word - EVERY_BYTE) & ~word; };
            while (end_ - p >= 8) {
                const std::uint64_t word = word_at(p);
                const std::uint64_t marks = (((word - 0x20 * EVERY_BYTE) & ~word) | word |
                                             zero_bytes(word ^ ('"' * EVERY_BYTE)) |
                                             zero_bytes(word ^ ('\\' * EVERY_BYTE))) &
                                            HIGH_BITS;
                if (marks != 0) return p + std::countr_zero(marks) / 8;
                p += 8;
            }
        }
        while (p < end_ && !ENDS_A_RUN[static_cast<unsigned char>(*p)]) ++p;
        return p;
    }

    // The members of an object whose "{" was taken, of which those named in
    // `names` are read: for each, `value(index)` reads the value that follows the
    // key names[index] and returns whether it could. Any other member is checked
    // and passed over; one of `names` that comes twice is left to the thorough
    // reader. `seen` gets a bit for each member read.
    template <std::size_t N, typename Value>
    bool members(const std::string_view (&names)[N], unsigned& seen, Value&& value) {
        static_assert(N <= 32);
        seen = 0;
        // The program writes the members in the order of `names`: the one after
        // the last is tried first, on the text itself.
        std::size_t next = 0;
        skip_space();
        if (take('}')) return close_level();
        for (;;) {
            if (!take('"')) return false;
            int index = -1;
            if (next < N && is_key(names[next])) {
                index = static_cast<int>(next);
                p_ += names[next].size() + 1;
            } else {
                std::string_view key;
                if (!key_text(key)) return false;
                index = index_of(names, key);
            }
            skip_space();
            if (!take(':')) return false;
            skip_space();
            if (index < 0) {
                if (!skip_value()) return false;
            } else {
                if (!first_time(seen, static_cast<unsigned>(index))) return false;
                if (!value(index)) return false;
                next = static_cast<std::size_t>(index) + 1;
            }
            skip_space();
            if (take('}')) return close_level();
            if (!take(',')) return false;
            skip_space();
        }
    }

    // Whether the key after its opening quote is `name`: its bytes and the
    // closing quote, which make that key when the name holds no escape.
    bool is_key(std::string_view name) const {
        return static_cast<std::size_t>(end_ - p_) > name.size() && p_[name.size()] == '"' &&
               std::memcmp(p_, name.data(), name.size()) == 0;
    }

    bool open_level() { return ++depth_ <= MAX_SESSION_NESTING; }
    bool close_level() {
        --depth_;
        return true;
    }

    // Marks member `index` of an object as read; false when it was read before.
    static bool first_time(unsigned& seen, unsigned index) {
        const unsigned bit = 1u << index;
        if ((seen & bit) != 0) return false;
        seen |= bit;
        return true;
    }

    template <std::size_t N>
    static int index_of(const std::string_view (&names)[N], std::string_view key) {
        for (std::size_t i = 0; i < N; ++i) {
            if (names[i] == key) return static_cast<int>(i);
        }
        return -1;
    }

    bool top_members(SessionRecord& record) {
        static constexpr std::string_view NAMES[] = {
            "app_name", "publisher",         "patient",        "config",
            "scores",   "responses_unaided", "responses_aided"};
        unsigned seen = 0;
        const bool read = members(NAMES, seen, [&](int index) {
            switch (index) {
                case 0:
                    return unchecked_text(record.app_name);
                case 1:
                    return unchecked_text(record.publisher);
                case 2:
                    return patient(record.patient);
                case 3:
                    return config(record.config);
                case 4:
                    return scores(record.scores);
                case 5:
                    return answers(record.responses_unaided);
                default:
                    return answers(record.responses_aided);
            }
        });
        // A list the file lacks is absent (the record's lists keep their room
        // from one file to the next, and are made absent only here).
        if (read && (seen & (1u << 5)) == 0) record.responses_unaided.reset();
        if (read && (seen & (1u << 6)) == 0) record.responses_aided.reset();
        return read;
    }

    bool patient(SessionRecord::Patient& patient) {
        static constexpr std::string_view NAMES[] = {"first_name", "last_name", "test_date", "dob",
                                                     "age",        "gender",    "clinician"};
        if (!take('{') || !open_level()) return false;
        unsigned seen = 0;
        return members(NAMES, seen, [&](int index) {
            switch (index) {
                case 0:
                    return text(patient.first_name);
                case 1:
                    return text(patient.last_name);
                case 2:
                    return text(patient.test_date.emplace());
                case 3:
                    return text(patient.dob);
                case 4:
                    return unchecked_text(patient.age);
                case 5:
                    return text(patient.gender);
                default:
                    return text(patient.clinician);
            }
        });
    }

    bool config(SessionRecord::Config& config) {
        static constexpr std::string_view NAMES[] = {"form", "layout", "test_type"};
        if (!take('{') || !open_level()) return false;
        unsigned seen = 0;
        return members(NAMES, seen, [&](int index) {
            std::string& value = index == 0   ? config.form
                                 : index == 1 ? config.layout
                                              : config.test_type;
            return text(value);
        });
    }

    bool scores(SessionRecord::Scores& scores) {
        static constexpr std::string_view NAMES[] = {"global_unaided", "global_aided",
                                                     "global_benefit"};
        if (!take('{') || !open_level()) return false;
        unsigned seen = 0;
        return members(NAMES, seen, [&](int index) {
            StoredScore& score = index == 0   ? scores.global_unaided
                                 : index == 1 ? scores.global_aided
                                              : scores.global_benefit;
            return score_value(score);
        });
    }

    // A list of answers: text entries, at most one per item of the form. The
    // entries of a list that the record held before are written over.
    bool answers(std::optional<std::vector<std::string>>& list) {
        if (!take('[') || !open_level()) return false;
        std::vector<std::string>& entries = list ? *list : list.emplace();
        const std::size_t most = FORM_A_QUESTIONS.size();
        entries.reserve(most);
        std::size_t count = 0;
        const auto done = [&] {
            entries.resize(count);
            return close_level();
        };
        skip_space();
        if (take(']')) return done();
        for (;;) {
            if (count == most) return false;
            std::string& entry = count < entries.size() ? entries[count] : entries.emplace_back();
            ++count;
            entry.clear();
            const char* p = p_;
            // Mostly a letter or nothing: "A", "".
            if (end_ - p >= 3 && p[0] == '"' && p[2] == '"' &&
                !ENDS_A_RUN[static_cast<unsigned char>(p[1])]) {
                entry.push_back(p[1]);
                p += 3;
            } else if (end_ - p >= 2 && p[0] == '"' && p[1] == '"') {
                p += 2;
            } else if (!text(entry)) {
                return false;
            } else {
                p = p_;
            }
            // Then, as the program writes them, a comma, a line end and the
            // blanks of indent before the next entry.
            if (end_ - p > 10 && p[0] == ',' && p[1] == '\n') {
                const std::uint64_t others = word_at(p + 2) ^ (' ' * EVERY_BYTE);
                const char* next = p + 2 + std::countr_zero(others) / 8;
                if (others != 0 && static_cast<unsigned char>(*next) > ' ') {
                    p_ = next;
                    continue;
                }
            }
            p_ = p;
            skip_space();
            if (take(']')) return done();
            if (!take(',')) return false;
            skip_space();
        }
    }

    // A member that must be text.
    bool text(std::string& out) { return take('"') && string_body(&out); }

    // A member whose text is kept when it is text, and that may be anything else.
    bool unchecked_text(std::string& out) {
        if (peek() == '"') return text(out);
        return skip_value();
    }

    // A stored score: null, or a number as the parser reads it (a whole number as
    // an integer, one with a point as a double).
    bool score_value(StoredScore& score) {
        if (peek() == 'n') return literal("null");
        const char* start = p_;
        bool whole = true;
        if (!number(whole)) return false;
        if (!whole) {
            double value = 0;
            const auto [end, error] = std::from_chars(start, p_, value);
            if (error != std::errc() || end != p_ || !std::isfinite(value)) return false;
            score = ScoreValue::real(value);
            return true;
        }
        const bool negative = *start == '-';
        std::uint64_t value = 0;
        for (const char* d = start + (negative ? 1 : 0); d < p_; ++d) {
            value = 10 * value + static_cast<std::uint64_t>(*d - '0');
        }
        score = negative ? ScoreValue::integer(-static_cast<std::int64_t>(value))
                         : ScoreValue::unsigned_integer(value);
        return true;
    }

    // A number of JSON's grammar with at most 18 digits before its point and no
    // exponent (so always finite, and whole numbers within 64 bits).
    bool number(bool& whole) {
        constexpr std::ptrdiff_t MOST_DIGITS = 18;
        take('-');
        const char* digits = p_;
        if (take('0')) {
        } else if (peek() >= '1' && peek() <= '9') {
            while (peek() >= '0' && peek() <= '9') ++p_;
            if (p_ - digits > MOST_DIGITS) return false;
        } else {
            return false;
        }
        whole = true;
        if (take('.')) {
            whole = false;
            if (!(peek() >= '0' && peek() <= '9')) return false;
            while (peek() >= '0' && peek() <= '9') ++p_;
        }
        return peek() != 'e' && peek() != 'E';
    }

    bool literal(std::string_view word) {
        if (static_cast<std::size_t>(end_ - p_) < word.size() ||
            std::string_view(p_, word.size()) != word) {
            return false;
        }
        p_ += word.size();
        return true;
    }

    // A key after its opening quote: a view of the text itself when it holds no
    // escape, else of its decoded copy.
    bool key_text(std::string_view& key) {
        const char* start = p_;
        p_ = run_end(p_);
        if (peek() == '"') {
            key = std::string_view(start, static_cast<std::size_t>(p_ - start));
            ++p_;
            return true;
        }
        p_ = start;
        key_buffer_.clear();
        if (!string_body(&key_buffer_)) return false;
        key = key_buffer_;
        return true;
    }

    // A string after its opening quote, to its closing one: decoded into `out`
    // when given, else only checked.
    bool string_body(std::string* out) {
        for (;;) {
            const char* run = p_;
            p_ = run_end(p_);
            if (out != nullptr) out->append(run, static_cast<std::size_t>(p_ - run));
            const char c = peek();
            if (c == '"') {
                ++p_;
                return true;
            }
            if (static_cast<unsigned char>(c) >= 0x80) {
                const CodePoint point =
                    code_point_at(text_, static_cast<std::size_t>(p_ - text_.data()));
                if (!point.well_formed) return false;
                if (out != nullptr) out->append(p_, point.length);
                p_ += point.length;
                continue;
            }
            if (c != '\\') return false;  // a control character, or the end
            ++p_;
            if (!escape(out)) return false;
        }
    }

    bool escape(std::string* out) {
        char plain = '\0';
        switch (peek()) {
            case '"':
                plain = '"';
                break;
            case '\\':
                plain = '\\';
                break;
            case '/':
                plain = '/';
                break;
            case 'b':
                plain = '\b';
                break;
            case 'f':
                plain = '\f';
                break;
            case 'n':
                plain = '\n';
                break;
            case 'r':
                plain = '\r';
                break;
            case 't':
                plain = '\t';
                break;
            case 'u': {
                ++p_;
                char32_t point = 0;
                if (!hex4(point)) return false;
                if (point >= 0xDC00 && point <= 0xDFFF) return false;
                if (point >= 0xD800 && point <= 0xDBFF) {
                    char32_t low = 0;
                    if (!take('\\') || !take('u') || !hex4(low) || low < 0xDC00 || low > 0xDFFF) {
                        return false;
                    }
                    point = 0x10000 + ((point - 0xD800) << 10) + (low - 0xDC00);
                }
                if (out != nullptr) append_utf8(*out, point);
                return true;
            }
            default:
                return false;
        }
        ++p_;
        if (out != nullptr) *out += plain;
        return true;
    }

    bool hex4(char32_t& value) {
        for (int i = 0; i < 4; ++i) {
            const char c = peek();
            unsigned digit = 0;
            if (c >= '0' && c <= '9') {
                digit = static_cast<unsigned>(c - '0');
            } else if (c >= 'a' && c <= 'f') {
                digit = static_cast<unsigned>(c - 'a' + 10);
            } else if (c >= 'A' && c <= 'F') {
                digit = static_cast<unsigned>(c - 'A' + 10);
            } else {
                return false;
            }
            value = (value << 4) | digit;
            ++p_;
        }
        return true;
    }

    // Any JSON value, checked and passed over, without recursion: the closing
    // bracket of each list and object open inside it is kept on a stack.
    bool skip_value() {
        const int outer = depth_;
        std::string closers;
        bool want_key = false;  // next: a key (after "{" or a comma in an object)
        for (;;) {
            skip_space();
            if (want_key) {
                if (!take('"') || !string_body(nullptr)) return false;
                skip_space();
                if (!take(':')) return false;
                skip_space();
                want_key = false;
            }
            // A value.
            const char c = peek();
            if (c == '{' || c == '[') {
                ++p_;
                if (!open_level()) return false;
                closers += c == '{' ? '}' : ']';
                skip_space();
                if (take(closers.back())) {
                    closers.pop_back();
                    --depth_;
                } else {
                    want_key = c == '{';
                    continue;
                }
            } else if (c == '"') {
                ++p_;
                if (!string_body(nullptr)) return false;
            } else if (c == '-' || (c >= '0' && c <= '9')) {
                bool whole = true;
                if (!number(whole)) return false;
            } else if (!(c == 't'   ? literal("true")
                         : c == 'f' ? literal("false")
                                    : c == 'n' && literal("null"))) {
                return false;
            }
            // After a value: the list's or object's next entry, or its end.
            for (;;) {
                if (closers.empty()) return depth_ == outer;
                skip_space();
                if (take(closers.back())) {
                    closers.pop_back();
                    --depth_;
                    continue;
                }
                if (!take(',')) return false;
                want_key = closers.back() == '}';
                break;
            }
        }
    }

    std::string_view text_;
    const char* p_;
    const char* end_;
    int depth_ = 0;
    std::string key_buffer_;
};

}  // namespace

bool read_session_quickly(std::string_view text, SessionRecord& record) {
    return QuickReader(text).read(record);
}

}  // namespace orvel
