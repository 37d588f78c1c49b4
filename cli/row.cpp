#include "cli/row.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "core/patient/dob_rules.h"
#include "core/questionnaire/choices.h"
#include "core/questionnaire/score_value.h"
#include "core/text/utf8.h"

namespace orvel::cli {
namespace {

Field text(std::string value) { return {Field::Kind::text, std::move(value)}; }

Field number(std::string value) { return {Field::Kind::number, std::move(value)}; }

Field count(std::size_t value) { return number(std::to_string(value)); }

Field score(const std::optional<double>& value) {
    if (!value) return {};
    return number(shortest_real_text(*value));
}

Field figure(const std::optional<Figure>& value) {
    if (!value) return {};
    return number(figure_text(*value));
}

bool equals(const StoredScore& stored, const std::optional<double>& computed) {
    if (!stored || !computed) return !stored && !computed;
    const double value = *computed;
    if (!stored->is_integer()) return stored->as_double() == value;
    // An integer and a double are equal when the double is that whole number
    // exactly; converting the integer instead could round it.
    constexpr double TWO_TO_63 = 9223372036854775808.0;
    if (!std::isfinite(value) || std::trunc(value) != value) return false;
    if (value < -TWO_TO_63 || value >= TWO_TO_63) return false;
    return static_cast<std::int64_t>(value) == std::get<std::int64_t>(stored->number);
}

}  // namespace

std::string_view stored_scores_state(const SessionRecord::Scores& stored,
                                     const GlobalScores& computed) {
    if (equals(stored.global_unaided, computed.unaided) &&
        equals(stored.global_aided, computed.aided) &&
        equals(stored.global_benefit, computed.benefit)) {
        return "same";
    }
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
    if (date->year < 0 || date->year > 9999) {
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", date->year, date->month, date->day);
        return std::string(text);
    }
    // The usual four-digit year without the cost of printf, for every row.
    auto digits = [](char* at, int value, int count) {
        for (int i = count - 1; i >= 0; --i, value /= 10)
            at[i] = static_cast<char>('0' + value % 10);
    };
    digits(text, date->year, 4);
    text[4] = '-';
    digits(text + 5, date->month, 2);
    text[7] = '-';
    digits(text + 8, date->day, 2);
    return std::string(text, 10);
}

std::string_view scored_by() { return "orvel-score " ORVEL_VERSION; }

Row session_row(const std::vector<Column>& columns, std::string_view path,
                const SessionRecord& record, std::string_view research_id) {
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
    if (!config.form.empty()) {
        scores = compute_global_scores(unaided, aided, config.form, type);
        figures = interpretation_figures(scores, type);
    }

    const std::string test_date = patient.test_date.value_or("");
    const auto birth = accepted_dob(patient.dob);
    const auto tested = accepted_dob(test_date);
    auto date_field = [](const std::string& stored) {
        const auto iso = iso_date(stored);
        return text(iso ? *iso : stored);
    };
    // An item's stored letter, found by its Form A number. Without a form the
    // answers belong to no item; the aided ones count only for the test type "both".
    auto item_field = [&](const Answers& answers, int number, bool shown) {
        if (config.form.empty() || !shown) return text("");
        const auto index = static_cast<std::size_t>(index_in_form(config.form, number));
        return text(index < answers.size() ? answers[index] : "");
    };

    Row row;
    row.reserve(columns.size());
    for (const Column& column : columns) {
        switch (column.key) {
            case ColumnKey::file:
                row.push_back(text(well_formed_utf8(path)));
                break;
            case ColumnKey::research_id:
                row.push_back(text(std::string(research_id)));
                break;
            case ColumnKey::last_name:
                row.push_back(text(patient.last_name));
                break;
            case ColumnKey::first_name:
                row.push_back(text(patient.first_name));
                break;
            case ColumnKey::date_of_birth:
                row.push_back(date_field(patient.dob));
                break;
            case ColumnKey::year_of_birth:
                row.push_back(birth ? count(static_cast<std::size_t>(birth->year)) : Field{});
                break;
            case ColumnKey::test_date:
                row.push_back(date_field(test_date));
                break;
            case ColumnKey::age_at_test:
                // A birth after the test date has no age.
                row.push_back(birth && tested && *birth <= *tested
                                  ? count(static_cast<std::size_t>(age_in_years(*birth, *tested)))
                                  : Field{});
                break;
            case ColumnKey::gender:
                row.push_back(text(patient.gender));
                break;
            case ColumnKey::clinician:
                row.push_back(text(patient.clinician));
                break;
            case ColumnKey::form:
                row.push_back(text(config.form));
                break;
            case ColumnKey::layout:
                row.push_back(text(config.layout));
                break;
            case ColumnKey::test_type:
                row.push_back(text(config.test_type));
                break;
            case ColumnKey::answered_unaided:
                row.push_back(count(answered_count(unaided)));
                break;
            case ColumnKey::answered_aided:
                row.push_back(type == TestType::both ? count(answered_count(aided)) : Field{});
                break;
            case ColumnKey::unaided:
                row.push_back(score(scores.unaided));
                break;
            case ColumnKey::aided:
                row.push_back(score(scores.aided));
                break;
            case ColumnKey::benefit:
                row.push_back(score(scores.benefit));
                break;
            case ColumnKey::unaided_better_than:
                row.push_back(figure(figures.unaided_better_than));
                break;
            case ColumnKey::aided_better_than:
                row.push_back(figure(figures.aided_better_than));
                break;
            case ColumnKey::benefit_better_than:
                row.push_back(figure(figures.benefit));
                break;
            case ColumnKey::stored_scores:
                row.push_back(text(std::string(stored_scores_state(record.scores, scores))));
                break;
            case ColumnKey::scored_by:
                row.push_back(text(std::string(scored_by())));
                break;
            case ColumnKey::unaided_item:
                row.push_back(item_field(unaided, column.item, true));
                break;
            case ColumnKey::aided_item:
                row.push_back(item_field(aided, column.item, type == TestType::both));
                break;
        }
    }
    return row;
}

}  // namespace orvel::cli
