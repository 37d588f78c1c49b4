#include "core/session/session_file.h"

#include <fcntl.h>

#include <nlohmann/json.hpp>

#include "core/files/file_io.h"
#include "core/questionnaire/item_bank.h"
#include "core/session/session_quick_reader.h"
#include "core/text/utf8.h"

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

std::string read_session_text_into(std::string_view bytes, SessionRecord& record) {
    if (auto refusal = session_size_refusal(bytes.size())) return std::move(*refusal);
    if (read_session_quickly(bytes, record)) return {};
    if (auto refusal = refusal_before_parsing(bytes)) return std::move(*refusal);
    SessionRead read = parse_thoroughly(bytes);
    if (read.record) record = std::move(*read.record);
    return std::move(read.reason);
}

SessionRead read_session_text(std::string_view bytes) {
    // The outcome's record is read in place rather than moved out of a local one.
    SessionRead read;
    read.record.emplace();
    read.reason = read_session_text_into(bytes, *read.record);
    if (!read.reason.empty()) read.record.reset();
    return read;
}

SessionRead read_session_text_thoroughly(std::string_view bytes) {
    if (auto refusal = refusal_before_parsing(bytes)) return {std::nullopt, std::move(*refusal)};
    return parse_thoroughly(bytes);
}

SessionRead read_session_file(const std::string& path, std::string* bytes) {
    return read_session_file_at(AT_FDCWD, path, bytes);
}

std::string read_session_file_into(int folder, const std::string& path, SessionRecord& record,
                                   std::string* bytes) {
    // Read straight into the caller's buffer, which keeps its room between files.
    std::string own;
    std::string& buffer = bytes != nullptr ? *bytes : own;
    FileRead file = read_regular_file_at_into(folder, path, MAX_SESSION_FILE_BYTES, buffer);
    if (file.outcome != FileRead::Outcome::read) {
        return file.outcome == FileRead::Outcome::too_large ? *session_size_refusal(file.size)
                                                            : std::move(file.reason);
    }
    return read_session_text_into(buffer, record);
}

SessionRead read_session_file_at(int folder, const std::string& path, std::string* bytes) {
    // The record read in place, as in read_session_text.
    SessionRead read;
    read.record.emplace();
    read.reason = read_session_file_into(folder, path, *read.record, bytes);
    if (!read.reason.empty()) read.record.reset();
    return read;
}

}  // namespace orvel
