// One row of the table: what a session file stores, and its scores computed
// afresh, as the Results tab computes them right after the file is opened.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cli/columns.h"
#include "core/questionnaire/scoring.h"
#include "core/session/session_record.h"

namespace orvel::cli {

// A value of the table. Numbers are in the session file's number form; a count,
// score or figure that has none is absent: an empty CSV field and a JSON null. A
// text is never absent: one the file does not hold is empty.
struct Field {
    enum class Kind { text, number, absent };
    Kind kind = Kind::absent;
    std::string value;
};

// The fields in the order of the run's columns.
using Row = std::vector<Field>;

// What the program that computed a row calls itself: "orvel-score 1.0.0".
std::string_view scored_by();

// The row of `columns` for the session read from `path`, into `row`. `research_id`
// fills the research_id column, when there is one. The fields of a row used before
// keep their room, so that a worker that fills one row after another seldom
// allocates.
void fill_session_row(const std::vector<Column>& columns, std::string_view path,
                      const SessionRecord& record, std::string_view research_id, Row& row);

// "1950-03-04" for a stored text that is a valid date by the date-of-birth rules
// (white space around it allowed), else nothing.
std::optional<std::string> iso_date(std::string_view stored);

// "same" when each stored score equals the computed one as a number (a stored
// integer 50 equals a computed 50.0; a null or missing score equals an absent
// one), "absent" when nothing is stored and something computes, else "differ".
std::string_view stored_scores_state(const SessionRecord::Scores& stored,
                                     const GlobalScores& computed);

// `text` with each byte that is not part of well-formed UTF-8 replaced by U+FFFD.
std::string well_formed_utf8(std::string_view text);

}  // namespace orvel::cli
