// The Results page: global scores, benefit and their interpretation.
#include "app/orvel_app.h"
#include "app/page_card.h"

namespace orvel {

void OrvelApp::_build_results_tab() { results_card = make_page_card(tab_results, bg_color).card; }

// Scores come from the answer arrays, not from the page, so callers copy the all-items page first.
// Without a form nothing is computed and the earlier scores stand.
void OrvelApp::update_results() {
    const QString form = var_form.get();
    if (form.isEmpty()) return;

    const std::string type = var_test_type.get().toStdString();
    const GlobalScores scores =
        compute_global_scores(responses_unaided, responses_aided, form.toStdString(), type);
    // A score that could not be computed is stored as no value, never as 0, which would read as a
    // real result.
    auto stored = [](const std::optional<double>& value) -> StoredScore {
        if (!value) return std::nullopt;
        return ScoreValue::real(*value);
    };
    global_unaided = stored(scores.unaided);
    global_aided = stored(scores.aided);
    global_benefit = stored(scores.benefit);

    _show_results(interpretation_figures(scores, type));
}

void OrvelApp::_show_results(const InterpretationFigures& /*figures*/) {}

}  // namespace orvel
