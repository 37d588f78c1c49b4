/*
 * Builds one table row from a session record, computing the scores anew instead of copying the
 * stored ones. fill_session_row() first works out what several columns share (answers, test type,
 * scores, figures and parsed dates), then goes through the columns and fills the field at the same
 * index. The small setters write a field's kind and value together, which matters because
 * score_task passes in the same row for one file after another. The stored scores serve only for a
 * comparison with the computed ones.
 */
#include "cli/row.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/patient/dob_rules.h"
#include "core/questionnaire/choices.h"
#include "core/questionnaire/score_value.h"
#include "core/text/utf8.h"

namespace orvel::cli {
namespace {

// assign() reuses the room the string already has, which is what lets a row be filled again with
// few allocations.
void set_text(Field& field, std::string_view value) {
    field.kind = Field::Kind::text;
    field.value.assign(value);
}

void set_number(Field& field, std::string_view value) {
    field.kind = Field::Kind::number;
    field.value.assign(value);
}

void set_absent(Field& field) {
    field.kind = Field::Kind::absent;
    field.value.clear();
}

// The largest 64-bit value has 20 digits, so to_chars cannot run out of room here and its error
// code is not looked at.
void set_count(Field& field, std::size_t value) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    set_number(field, std::string_view(digits, static_cast<std::size_t>(end - digits)));
}

void set_score(Field& field, const std::optional<double>& value) {
    if (!value) return set_absent(field);
    char text[SHORTEST_REAL_TEXT_ROOM];
    set_number(field, std::string_view(text, write_shortest_real_text(*value, text)));
}

void set_figure(Field& field, const std::optional<Figure>& figure) {
    if (!figure) return set_absent(field);
    set_number(field, figure_text(*figure));
}

// "1950-03-04" for `date`.
std::string_view iso_text(const CivilDate& date, char (&text)[16]) {
    // The short way below writes exactly four digits: it would turn the year 12345 into "2345",
    // and it cannot write a minus sign.
    if (date.year < 0 || date.year > 9999) {
        const int written =
            std::snprintf(text, sizeof text, "%04d-%02d-%02d", date.year, date.month, date.day);
        return std::string_view(text, static_cast<std::size_t>(written));
    }
    // The usual four-digit year without the cost of printf, for every row.
    auto digits = [](char* at, int value, int count) {
        // Fills from the last digit back, with zeros in front: 7 in two places becomes "07".
        for (int i = count - 1; i >= 0; --i, value /= 10)
            at[i] = static_cast<char>('0' + value % 10);
    };
    digits(text, date.year, 4);
    text[4] = '-';
    digits(text + 5, date.month, 2);
    text[7] = '-';
    digits(text + 8, date.day, 2);
    return std::string_view(text, 10);
}

bool equals(const StoredScore& stored, const std::optional<double>& computed) {
    // Two absent scores are equal; one absent score beside a present one is a difference.
    if (!stored || !computed) return !stored && !computed;
    const double value = *computed;
    if (!stored->is_integer()) return stored->as_double() == value;
    // An integer and a double are equal when the double is that whole number
    // exactly; converting the integer instead could round it.
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    // Turns away NaN, the infinities and fractions such as 49.5, none of which can equal an
    // integer.
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    // Casting a double outside the range of int64_t is undefined, so the range is checked first.
    // The lower bound itself fits, but 2^63 is one more than the largest int64_t, hence `>=` on
    // that side.
    if (value < -TWO_TO_63 || value >= TWO_TO_63) return false;
    // Compared as integers, a stored 9007199254740993 differs from a computed 9007199254740992.0;
    // as a double, the stored number would round to the computed one and seem equal.
    return static_cast<std::int64_t>(value) == std::get<std::int64_t>(stored->number);
}

}  // namespace

std::string_view stored_scores_state(const SessionRecord::Scores& stored,
                                     const GlobalScores& computed) {
    // Tested before "absent", so a session with nothing stored and nothing to compute is "same".
    if (equals(stored.global_unaided, computed.unaided) &&
        equals(stored.global_aided, computed.aided) &&
        equals(stored.global_benefit, computed.benefit)) {
        return "same";
    }
    // Needs all three to be missing: a file that stores only some of the scores, and does not
    // match, is "differ".
    if (!stored.global_unaided && !stored.global_aided && !stored.global_benefit) return "absent";
    return "differ";
}

std::string well_formed_utf8(std::string_view text) {
    if (!first_invalid_utf8(text)) return std::string(text);
    return encode_utf8(decode_utf8(text));
}

std::optional<std::string> iso_date(std::string_view stored) {
    const auto date = accepted_dob(stored);
    if (!date) return std::nullopt;
    char text[16];
    // The text is copied into a string because iso_text returns a view of the local buffer.
    return std::string(iso_text(*date, text));
}

std::string_view scored_by() { return "orvel-score " ORVEL_VERSION; }

void fill_session_row(const std::vector<Column>& columns, std::string_view path,
                      const SessionRecord& record, std::string_view research_id, Row& row) {
    const auto& patient = record.patient;
    const auto& config = record.config;
    // A missing array answers nothing, as do the empty answers Open fills it with.
    static const Answers none;
    const Answers& unaided = record.responses_unaided ? *record.responses_unaided : none;
    const Answers& aided = record.responses_aided ? *record.responses_aided : none;
    const TestType type = test_type_for_code(config.test_type);

    // Without a form the Results tab computes nothing.
    GlobalScores scores;
    InterpretationFigures figures;
    // With no form, scores and figures stay absent, and so do their columns; a file that
    // nevertheless stores a score then has "differ" in stored_scores.
    if (!config.form.empty()) {
        scores = compute_global_scores(unaided, aided, config.form, type);
        figures = interpretation_figures(scores, type);
    }

    // A missing test date becomes empty text, which gives an empty text field and not an absent
    // one.
    const std::string_view test_date =
        patient.test_date ? std::string_view(*patient.test_date) : std::string_view();
    const auto birth = accepted_dob(patient.dob);
    // The test date is parsed by the same rules as the date of birth, so that the two can be
    // compared for the age.
    const auto tested = accepted_dob(test_date);
    auto date_field = [](Field& field, std::string_view stored,
                         const std::optional<CivilDate>& date) {
        char text[16];
        // A text that is not a valid date, such as "unknown", is shown as stored, so the reader of
        // the table still sees it. set_text copies the value before `text` goes out of scope.
        set_text(field, date ? iso_text(*date, text) : stored);
    };
    // An item's stored letter, found by its Form A number. Without a form the
    // answers belong to no item; the aided ones count only for the test type "both".
    auto item_field = [&](Field& field, const Answers& answers, int number, bool shown) {
        // Empty text and not absent, since an item's answer is a text column.
        if (config.form.empty() || !shown) return set_text(field, "");
        // Forms may place the same item differently, so the Form A number is turned into a
        // position in this form's answers. A negative position would become a huge index in the
        // cast and fail the size check below.
        const auto index = static_cast<std::size_t>(index_in_form(config.form, number));
        set_text(field, index < answers.size() ? std::string_view(answers[index]) : "");
    };

    // Does nothing when the row already has this many fields, so their strings keep their room.
    row.resize(columns.size());
    for (std::size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        Field& field = row[i];
        switch (column.key) {
            case ColumnKey::file:
                // A well-formed path is copied straight into the field; only a malformed one needs
                // the temporary string.
                if (first_invalid_utf8(path)) {
                    set_text(field, well_formed_utf8(path));
                } else {
                    set_text(field, path);
                }
                break;
            case ColumnKey::research_id:
                set_text(field, research_id);
                break;
            case ColumnKey::last_name:
                set_text(field, patient.last_name);
                break;
            case ColumnKey::first_name:
                set_text(field, patient.first_name);
                break;
            case ColumnKey::date_of_birth:
                date_field(field, patient.dob, birth);
                break;
            case ColumnKey::year_of_birth:
                // Unlike date_of_birth, this column is a number and cannot fall back on the stored
                // text, so an invalid date leaves it absent.
                if (birth) {
                    set_count(field, static_cast<std::size_t>(birth->year));
                } else {
                    set_absent(field);
                }
                break;
            case ColumnKey::test_date:
                date_field(field, test_date, tested);
                break;
            case ColumnKey::age_at_test:
                // A birth after the test date has no age.
                if (birth && tested && *birth <= *tested) {
                    set_count(field, static_cast<std::size_t>(age_in_years(*birth, *tested)));
                } else {
                    set_absent(field);
                }
                break;
            case ColumnKey::gender:
                set_text(field, patient.gender);
                break;
            case ColumnKey::clinician:
                set_text(field, patient.clinician);
                break;
            case ColumnKey::form:
                set_text(field, config.form);
                break;
            case ColumnKey::layout:
                set_text(field, config.layout);
                break;
            case ColumnKey::test_type:
                set_text(field, config.test_type);
                break;
            case ColumnKey::answered_unaided:
                set_count(field, answered_count(unaided));
                break;
            case ColumnKey::answered_aided:
                // Absent and not 0, which would read as an aided part that was given and left
                // unanswered.
                if (type == TestType::both) {
                    set_count(field, answered_count(aided));
                } else {
                    set_absent(field);
                }
                break;
            case ColumnKey::unaided:
                set_score(field, scores.unaided);
                break;
            case ColumnKey::aided:
                set_score(field, scores.aided);
                break;
            case ColumnKey::benefit:
                set_score(field, scores.benefit);
                break;
            case ColumnKey::unaided_better_than:
                set_figure(field, figures.unaided_better_than);
                break;
            case ColumnKey::aided_better_than:
                set_figure(field, figures.aided_better_than);
                break;
            case ColumnKey::benefit_better_than:
                set_figure(field, figures.benefit);
                break;
            case ColumnKey::stored_scores:
                // `scores` holds the values computed above, so this column tells whether the
                // file's own scores still agree with the rest of the row.
                set_text(field, stored_scores_state(record.scores, scores));
                break;
            case ColumnKey::scored_by:
                set_text(field, scored_by());
                break;
            case ColumnKey::unaided_item:
                item_field(field, unaided, column.item, true);
                break;
            case ColumnKey::aided_item:
                // Aided letters left in a file of another test type are not shown, in keeping with
                // the absent answered_aided count.
                item_field(field, aided, column.item, type == TestType::both);
                break;
        }
    }
}

}  // namespace orvel::cli
