// One row of the table: what a session file stores, and its scores computed
// afresh, as the Results tab computes them right after the file is opened.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "core/questionnaire/scoring.h"
#include "core/session/session_record.h"

namespace orvel::cli {

inline constexpr std::array<std::string_view, 19> COLUMNS = {
    "file",
    "last_name",
    "first_name",
    "date_of_birth",
    "test_date",
    "gender",
    "clinician",
    "form",
    "layout",
    "test_type",
    "answered_unaided",
    "answered_aided",
    "unaided",
    "aided",
    "benefit",
    "unaided_better_than",
    "aided_better_than",
    "benefit_better_than",
    "stored_scores",
};

// A value of the table. Numbers are in the session file's number form; a count,
// score or figure that has none is absent: an empty CSV field and a JSON null. A
// text is never absent: one the file does not hold is empty.
struct Field {
    enum class Kind { text, number, absent };
    Kind kind = Kind::absent;
    std::string value;
};

// The fields in the order of COLUMNS.
using Row = std::array<Field, COLUMNS.size()>;

Row session_row(std::string_view path, const SessionRecord& record);

// "same" when each stored score equals the computed one as a number (a stored
// integer 50 equals a computed 50.0; a null or missing score equals an absent
// one), "absent" when nothing is stored and something computes, else "differ".
std::string_view stored_scores_state(const SessionRecord::Scores& stored,
                                     const GlobalScores& computed);

// `text` with each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string well_formed_utf8(std::string_view text);

}  // namespace orvel::cli
