#include "core/session/session_file.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "core/files/file_io.h"
#include "core/questionnaire/item_bank.h"
#include "core/text/utf8.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <map>
#include <utility>
#include <vector>

namespace orvel {
namespace {

// Only the record's own members are kept of a file (KnownMembers below). Their
// order is not needed, since the writer sets its own, so a std::map holds them.
using Json = nlohmann::json;

// ---- Writing -------------------------------------------------------------------
//
// The session text is written by this small writer, not by nlohmann's dump(), which
// the reading side below uses, because the file's exact bytes matter and dump()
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

// ---- Reading -------------------------------------------------------------------

const std::string NOT_A_SESSION = "The file is not an ORVEL session: ";

std::string kind_text(Json::value_t kind) {
    switch (kind) {
        case Json::value_t::object:
            return "an object";
        case Json::value_t::array:
            return "a list";
        case Json::value_t::string:
            return "text";
        case Json::value_t::boolean:
            return "true or false";
        case Json::value_t::null:
            return "null";
        default:
            return "a number";
    }
}

std::string quoted(std::string_view name) { return "\"" + std::string(name) + "\""; }

// Where a member stands, in the words of the reasons: "first_name" in "patient".
std::string member_text(std::string_view parent, std::string_view key) {
    if (parent.empty()) return quoted(key);
    return quoted(key) + " in " + quoted(parent);
}

struct Refusal {
    std::string reason;
};

Refusal misfit(const std::string& what, Json::value_t kind, const std::string& wanted) {
    return {NOT_A_SESSION + what + " is " + kind_text(kind) + ", where a session has " + wanted +
            "."};
}

Refusal misfit(const std::string& what, const Json& value, const std::string& wanted) {
    return misfit(what, value.type(), wanted);
}

// The member `key` of `object`, or nothing when it is missing.
const Json* member(const Json& object, std::string_view key) {
    const auto found = object.find(key);
    return found == object.end() ? nullptr : &*found;
}

// An object member of the top level: `patient`, `config`, `scores`. Missing, it
// reads as an empty object.
const Json& object_member(const Json& top, std::string_view key) {
    static const Json EMPTY = Json::object();
    const Json* value = member(top, key);
    if (value == nullptr) return EMPTY;
    if (!value->is_object()) throw misfit(quoted(key), *value, "an object");
    return *value;
}

std::optional<std::string> text_member(const Json& object, std::string_view parent,
                                       std::string_view key) {
    const Json* value = member(object, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_string()) throw misfit(member_text(parent, key), *value, "text");
    return value->get<std::string>();
}

// A member that nothing reads back (the names of the program and its publisher,
// the age that opening recomputes): its text, or empty text for anything else.
std::string unchecked_text(const Json& object, std::string_view key) {
    const Json* value = member(object, key);
    return value != nullptr && value->is_string() ? value->get<std::string>() : std::string();
}

// The entries of a list of answers as the file is read, kept beside the parsed
// file: how many there are up to the first entry that is no text, that entry's
// kind, and the texts of no more of them than a session holds, one per item of the
// form (a file may list a great many, which are counted, not kept).
struct AnswerList {
    std::vector<std::string> texts;
    std::size_t count = 0;
    std::optional<Json::value_t> misfit;  // the kind of entry number count + 1

    void add(std::string&& text) {
        if (misfit) return;
        if (texts.size() < FORM_A_QUESTIONS.size()) texts.push_back(std::move(text));
        ++count;
    }
    void add_other(Json::value_t kind) {
        if (!misfit) misfit = kind;
    }
    // A later list of the same name replaces this one.
    void restart() {
        texts.clear();
        count = 0;
        misfit.reset();
    }
};

// `key` of the top level, a list whose entries are in `list`.
std::optional<std::vector<std::string>> answers_member(const Json& top, std::string_view key,
                                                       AnswerList& list) {
    const Json* value = member(top, key);
    if (value == nullptr) return std::nullopt;
    if (!value->is_array()) throw misfit(quoted(key), *value, "a list of answers");
    if (list.misfit) {
        throw misfit("entry " + std::to_string(list.count + 1) + " of " + quoted(key), *list.misfit,
                     "an answer letter or empty text");
    }
    // One answer per item of the form (both forms have 18): no item stands for more.
    const std::size_t items = FORM_A_QUESTIONS.size();
    if (list.count > items) {
        throw Refusal{NOT_A_SESSION + quoted(key) + " holds " + std::to_string(list.count) +
                      " answers, where a session has at most " + std::to_string(items) +
                      ", one for each item."};
    }
    return std::move(list.texts);
}

StoredScore score_member(const Json& scores, std::string_view key) {
    const Json* value = member(scores, key);
    if (value == nullptr || value->is_null()) return std::nullopt;
    const std::string where = member_text("scores", key);
    switch (value->type()) {
        case Json::value_t::number_integer:
            return ScoreValue::integer(value->get<std::int64_t>());
        case Json::value_t::number_unsigned:
            return ScoreValue::unsigned_integer(value->get<std::uint64_t>());
        case Json::value_t::number_float: {
            // The parser refuses numbers beyond a double's range; this keeps a
            // non-finite value from ever reaching a file.
            const double number = value->get<double>();
            if (!std::isfinite(number)) {
                throw Refusal{NOT_A_SESSION + where + " is not a finite number."};
            }
            return ScoreValue::real(number);
        }
        default:
            throw misfit(where, *value, "a number or null");
    }
}

// What a kept object or list is in the record.
enum class Role {
    none,     // a member the record does not have: skipped whole
    value,    // a member whose value the record takes; a list or object only by kind
    top,      // the top-level object
    section,  // "patient", "config" or "scores"
    answers,  // "responses_unaided" or "responses_aided"
};

// The role of the member `key` of an object of role `parent`.
Role role_of(Role parent, std::string_view key) {
    // Called for every key of a file: a short list, compared as it is, serves
    // faster than a search tree.
    struct Known {
        std::string_view key;
        Role role;
    };
    static constexpr Known TOP[] = {
        {"app_name", Role::value},         {"publisher", Role::value},
        {"patient", Role::section},        {"config", Role::section},
        {"scores", Role::section},         {"responses_unaided", Role::answers},
        {"responses_aided", Role::answers}};
    static constexpr std::string_view SECTION_MEMBERS[] = {
        "first_name",     "last_name",    "test_date",     "dob",    "age",
        "gender",         "clinician",    "form",          "layout", "test_type",
        "global_unaided", "global_aided", "global_benefit"};
    if (parent == Role::top) {
        for (const Known& known : TOP) {
            if (known.key == key) return known.role;
        }
        return Role::none;
    }
    for (const std::string_view member : SECTION_MEMBERS) {
        if (member == key) return Role::value;
    }
    return Role::none;
}

// Builds, in one pass over the text, the parsed file with only the members the
// record has: their values, and lists and objects that the record does not read
// into as empty ones of their kind, so that the checks name what they were. The
// entries of the two lists of answers go to `unaided` and `aided`. Later members
// of the same name replace earlier ones. Stops at the first error, and at nesting
// deeper than MAX_SESSION_NESTING, without recursion at any depth.
class KnownMembers {
public:
    Json top;
    AnswerList unaided;
    AnswerList aided;
    bool too_deep = false;
    std::optional<std::size_t> error_byte;  // counted from 1, as the parser does
    std::optional<std::string> number_error;

    // The parser's SAX interface.
    bool null() { return scalar(nullptr); }
    bool boolean(bool value) { return scalar(value); }
    bool number_integer(Json::number_integer_t value) { return scalar(value); }
    bool number_unsigned(Json::number_unsigned_t value) { return scalar(value); }
    bool number_float(Json::number_float_t value, const Json::string_t&) { return scalar(value); }
    bool string(Json::string_t& value) {
        if (skipped_ == 0 && in_answers()) {
            kept_.back().answers->add(std::move(value));
            return true;
        }
        return scalar(std::move(value));
    }
    bool binary(Json::binary_t&) { return scalar(nullptr); }  // never in JSON text
    bool start_object(std::size_t) { return open(Json::value_t::object); }
    bool start_array(std::size_t) { return open(Json::value_t::array); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    bool key(Json::string_t& key) {
        if (skipped_ > 0) return true;
        Frame& frame = kept_.back();
        pending_ = role_of(frame.role, key);
        slot_ = pending_ == Role::none ? nullptr : &(*frame.value)[key];
        if (pending_ == Role::answers) {
            answers_ = key == "responses_unaided" ? &unaided : &aided;
            answers_->restart();
        }
        return true;
    }

    bool parse_error(std::size_t byte, const std::string&, const Json::exception& error) {
        constexpr int NUMBER_OVERFLOW = 406;
        if (error.id == NUMBER_OVERFLOW) {
            number_error = error.what();
        } else {
            error_byte = byte;
        }
        return false;
    }

private:
    struct Frame {
        Json* value;
        Role role;
        AnswerList* answers;  // where the entries go, for a list of answers
    };

    bool in_answers() const { return !kept_.empty() && kept_.back().role == Role::answers; }

    template <typename Value>
    bool scalar(Value&& value) {
        if (skipped_ > 0) return true;
        if (in_answers()) {
            kept_.back().answers->add_other(Json(std::forward<Value>(value)).type());
        } else if (slot_ != nullptr) {
            *slot_ = std::forward<Value>(value);
            slot_ = nullptr;
        }
        return true;
    }

    // A list or object is made only where it is kept, as a value or by its kind.
    bool open(Json::value_t kind) {
        if (++depth_ > MAX_SESSION_NESTING) {
            too_deep = true;
            return false;
        }
        if (skipped_ > 0) {
            ++skipped_;
            return true;
        }
        if (in_answers()) {  // an entry that is no answer: only its kind counts
            kept_.back().answers->add_other(kind);
            skipped_ = 1;
            return true;
        }
        if (slot_ == nullptr) {
            skipped_ = 1;
            return true;
        }
        const bool kept = kind == Json::value_t::object
                              ? pending_ == Role::top || pending_ == Role::section
                              : pending_ == Role::answers;
        *slot_ = Json(kind);
        if (kept) {
            kept_.push_back({slot_, pending_, answers_});
        } else {
            skipped_ = 1;
        }
        slot_ = nullptr;
        return true;
    }

    bool close() {
        --depth_;
        if (skipped_ > 0) {
            --skipped_;
        } else {
            kept_.pop_back();
        }
        return true;
    }

    int depth_ = 0;
    int skipped_ = 0;          // open lists and objects of a value being skipped
    std::vector<Frame> kept_;  // the kept objects and lists that are open
    Json* slot_ = &top;        // where the next value goes, or nowhere
    Role pending_ = Role::top;
    AnswerList* answers_ = nullptr;  // the list of answers the last key named
};

SessionRecord record_from(const Json& top, AnswerList& unaided, AnswerList& aided) {
    if (!top.is_object()) {
        throw Refusal{NOT_A_SESSION + "its top level is " + kind_text(top.type()) +
                      ", where a session has an object."};
    }
    SessionRecord record;
    record.app_name = unchecked_text(top, "app_name");
    record.publisher = unchecked_text(top, "publisher");

    const Json& patient = object_member(top, "patient");
    auto patient_text = [&](std::string_view key) {
        return text_member(patient, "patient", key).value_or("");
    };
    record.patient.first_name = patient_text("first_name");
    record.patient.last_name = patient_text("last_name");
    record.patient.test_date = text_member(patient, "patient", "test_date");
    record.patient.dob = patient_text("dob");
    record.patient.age = unchecked_text(patient, "age");
    record.patient.gender = patient_text("gender");
    record.patient.clinician = patient_text("clinician");

    const Json& config = object_member(top, "config");
    auto config_text = [&](std::string_view key) {
        return text_member(config, "config", key).value_or("");
    };
    record.config.form = config_text("form");
    record.config.layout = config_text("layout");
    record.config.test_type = config_text("test_type");

    record.responses_unaided = answers_member(top, "responses_unaided", unaided);
    record.responses_aided = answers_member(top, "responses_aided", aided);

    const Json& scores = object_member(top, "scores");
    record.scores.global_unaided = score_member(scores, "global_unaided");
    record.scores.global_aided = score_member(scores, "global_aided");
    record.scores.global_benefit = score_member(scores, "global_benefit");
    return record;
}

// Line and column (both from 1, the column in characters) of the byte at `offset`.
std::pair<std::size_t, std::size_t> line_and_column(std::string_view text, std::size_t offset) {
    std::size_t line = 1;
    std::size_t column = 1;
    for (std::size_t i = 0; i < offset && i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n') {
            ++line;
            column = 1;
        } else if ((byte & 0xC0) != 0x80) {  // not a continuation byte
            ++column;
        }
    }
    return {line, column};
}

std::string json_refusal(std::string_view bytes, std::size_t error_byte) {
    if (bytes.find_first_not_of(" \t\r\n") == std::string_view::npos) {
        return "The file is empty: it holds no session.";
    }
    // The parser counts bytes from 1 and points one past the text at its end.
    if (error_byte > bytes.size()) {
        return "The file ends before its JSON text is complete: it may have been cut short "
               "while it was written or copied.";
    }
    const auto [line, column] = line_and_column(bytes, error_byte == 0 ? 0 : error_byte - 1);
    return "The file is not valid JSON text (the error is at line " + std::to_string(line) +
           ", column " + std::to_string(column) +
           "): it may be damaged, or it may not be an ORVEL session file.";
}

// The parser names the number in quotes: "number overflow parsing '1e400'".
std::string number_refusal(std::string_view message) {
    std::string number;
    const std::size_t open = message.find('\'');
    const std::size_t close = message.rfind('\'');
    if (open != std::string_view::npos && close > open) {
        constexpr std::size_t SHOWN = 24;  // a number may be thousands of digits long
        std::string_view digits = message.substr(open + 1, close - open - 1);
        number =
            " (" + std::string(digits.substr(0, SHOWN)) + (digits.size() > SHOWN ? "...)" : ")");
    }
    return "The file holds a number too large to read" + number +
           ": it may be damaged, or it may not be an ORVEL session file.";
}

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

    // Reads the text into `record`, a record as it is made; false when the
    // thorough reader has to decide, and `record` then holds anything.
    bool read(SessionRecord& record) {
        skip_space();
        if (!take('{')) return false;
        depth_ = 1;
        if (!top_members(record)) return false;
        skip_space();
        return p_ == end_;
    }

private:
    char peek() const { return p_ < end_ ? *p_ : '\0'; }
    bool take(char c) {
        if (peek() != c) return false;
        ++p_;
        return true;
    }
    void skip_space() {
        while (p_ < end_ && IS_SPACE[static_cast<unsigned char>(*p_)]) ++p_;
    }

    // The members of an object whose "{" was taken: for each, `value(key)` reads
    // the value that follows the key and returns whether it could.
    template <typename Value>
    bool members(Value&& value) {
        skip_space();
        if (take('}')) return close_level();
        for (;;) {
            std::string_view key;
            if (!take('"') || !key_text(key)) return false;
            skip_space();
            if (!take(':')) return false;
            skip_space();
            if (!value(key)) return false;
            skip_space();
            if (take('}')) return close_level();
            if (!take(',')) return false;
            skip_space();
        }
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
        return members([&](std::string_view key) {
            const int index = index_of(NAMES, key);
            if (index < 0) return skip_value();
            if (!first_time(seen, static_cast<unsigned>(index))) return false;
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
    }

    bool patient(SessionRecord::Patient& patient) {
        static constexpr std::string_view NAMES[] = {"first_name", "last_name", "test_date", "dob",
                                                     "age",        "gender",    "clinician"};
        if (!take('{') || !open_level()) return false;
        unsigned seen = 0;
        return members([&](std::string_view key) {
            const int index = index_of(NAMES, key);
            if (index < 0) return skip_value();
            if (!first_time(seen, static_cast<unsigned>(index))) return false;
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
        return members([&](std::string_view key) {
            const int index = index_of(NAMES, key);
            if (index < 0) return skip_value();
            if (!first_time(seen, static_cast<unsigned>(index))) return false;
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
        return members([&](std::string_view key) {
            const int index = index_of(NAMES, key);
            if (index < 0) return skip_value();
            if (!first_time(seen, static_cast<unsigned>(index))) return false;
            StoredScore& score = index == 0   ? scores.global_unaided
                                 : index == 1 ? scores.global_aided
                                              : scores.global_benefit;
            return score_value(score);
        });
    }

    // A list of answers: text entries, at most one per item of the form.
    bool answers(std::optional<std::vector<std::string>>& list) {
        if (!take('[') || !open_level()) return false;
        std::vector<std::string>& entries = list.emplace();
        entries.reserve(FORM_A_QUESTIONS.size());
        skip_space();
        if (take(']')) return close_level();
        for (;;) {
            if (entries.size() == FORM_A_QUESTIONS.size()) return false;
            // Mostly a letter or nothing: "A", "".
            if (p_ + 2 < end_ && p_[0] == '"' && p_[2] == '"' &&
                !ENDS_A_RUN[static_cast<unsigned char>(p_[1])]) {
                entries.emplace_back(1, p_[1]);
                p_ += 3;
            } else if (p_ + 1 < end_ && p_[0] == '"' && p_[1] == '"') {
                entries.emplace_back();
                p_ += 2;
            } else if (!text(entries.emplace_back())) {
                return false;
            }
            skip_space();
            if (take(']')) return close_level();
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
        while (p_ < end_ && !ENDS_A_RUN[static_cast<unsigned char>(*p_)]) ++p_;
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
            while (p_ < end_ && !ENDS_A_RUN[static_cast<unsigned char>(*p_)]) ++p_;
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

// The checks made before the text is parsed: the refusal, or nothing.
std::optional<std::string> refusal_before_parsing(std::string_view bytes) {
    if (auto refusal = session_size_refusal(bytes.size())) return refusal;
    if (bytes.substr(0, 3) == "\xEF\xBB\xBF") {
        return "The file begins with a byte-order mark, which ORVEL session files do not "
               "have: another program has probably saved it again. Open the file as ORVEL "
               "saved it, or save this one as UTF-8 without a byte-order mark.";
    }
    if (const auto bad = first_invalid_utf8(bytes)) {
        return "The file is not UTF-8 text (byte " + std::to_string(*bad + 1) +
               " cannot be read): it may be damaged, or it may not be an ORVEL session file.";
    }
    // The parser takes a zero byte for the end of the text and would not see
    // what follows it.
    if (const std::size_t zero = bytes.find('\0'); zero != std::string_view::npos) {
        return json_refusal(bytes, zero + 1);
    }
    return std::nullopt;
}

// The parser and the checks of the record's shape, for a text that passed the
// checks before parsing.
SessionRead parse_thoroughly(std::string_view bytes) {
    KnownMembers parsed;
    if (!Json::sax_parse(bytes.begin(), bytes.end(), &parsed)) {
        if (parsed.too_deep) {
            return {std::nullopt, NOT_A_SESSION + "its lists and objects are nested more than " +
                                      std::to_string(MAX_SESSION_NESTING) +
                                      " levels deep, where a session has two levels."};
        }
        // A number beyond the range of a double: valid JSON, but no session holds one.
        if (parsed.number_error) return {std::nullopt, number_refusal(*parsed.number_error)};
        return {std::nullopt, json_refusal(bytes, parsed.error_byte.value_or(bytes.size() + 1))};
    }
    try {
        return {record_from(parsed.top, parsed.unaided, parsed.aided), {}};
    } catch (const Refusal& refusal) {
        return {std::nullopt, refusal.reason};
    }
}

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

std::optional<std::string> session_size_refusal(std::uint64_t size) {
    if (size <= MAX_SESSION_FILE_BYTES) return std::nullopt;
    constexpr double MEGABYTE = 1024.0 * 1024.0;
    constexpr double GIGABYTE = 1024.0 * MEGABYTE;
    const auto bytes = static_cast<double>(size);
    char amount[32];
    if (bytes >= GIGABYTE) {
        std::snprintf(amount, sizeof amount, "%.1f GB", bytes / GIGABYTE);
    } else {
        std::snprintf(amount, sizeof amount, "%.1f MB", bytes / MEGABYTE);
    }
    return "The file is " + std::string(amount) +
           ", far larger than any ORVEL session (a session file takes a few kilobytes): it is "
           "not a session file. Please choose the session's .ORV file.";
}

SessionRead read_session_text(std::string_view bytes) {
    if (auto refusal = session_size_refusal(bytes.size())) return {std::nullopt, *refusal};
    SessionRead quick{SessionRecord{}, {}};
    if (QuickReader(bytes).read(*quick.record)) return quick;
    if (auto refusal = refusal_before_parsing(bytes)) return {std::nullopt, std::move(*refusal)};
    return parse_thoroughly(bytes);
}

SessionRead read_session_text_thoroughly(std::string_view bytes) {
    if (auto refusal = refusal_before_parsing(bytes)) return {std::nullopt, std::move(*refusal)};
    return parse_thoroughly(bytes);
}

SessionRead read_session_file(const std::string& path, std::string* bytes) {
    return read_session_file_at(AT_FDCWD, path, bytes);
}

SessionRead read_session_file_at(int folder, const std::string& path, std::string* bytes) {
    FileRead file = read_regular_file_at(folder, path, MAX_SESSION_FILE_BYTES);
    switch (file.outcome) {
        case FileRead::Outcome::failed:
            return {std::nullopt, file.reason};
        case FileRead::Outcome::too_large:
            return {std::nullopt, *session_size_refusal(file.size)};
        case FileRead::Outcome::read:
            break;
    }
    SessionRead read = read_session_text(file.bytes);
    if (bytes != nullptr) *bytes = std::move(file.bytes);
    return read;
}

}  // namespace orvel
