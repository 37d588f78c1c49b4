#include "cli/row.h"

#include <cmath>
#include <cstdint>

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

Row session_row(std::string_view path, const SessionRecord& record) {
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

    return Row{
        text(well_formed_utf8(path)),
        text(patient.last_name),
        text(patient.first_name),
        text(patient.dob),
        text(patient.test_date.value_or("")),
        text(patient.gender),
        text(patient.clinician),
        text(config.form),
        text(config.layout),
        text(config.test_type),
        count(answered_count(unaided)),
        type == TestType::both ? count(answered_count(aided)) : Field{},
        score(scores.unaided),
        score(scores.aided),
        score(scores.benefit),
        figure(figures.unaided_better_than),
        figure(figures.aided_better_than),
        figure(figures.benefit),
        text(std::string(stored_scores_state(record.scores, scores))),
    };
}

}  // namespace orvel::cli
