/*
 * Builds the two letter-to-score maps once at start-up by pairing LETTERS with each score list by
 * position: "B" gives 87 or 12.
 */
#include "core/questionnaire/constants.h"

namespace orvel {
namespace {

ScoreMap pair_letters_with(const std::array<int, ANSWER_STEPS>& scores) {
    ScoreMap map;
    for (int p = 0; p < ANSWER_STEPS; ++p) {
        map.emplace(std::string(LETTERS[p]), scores[p]);
    }
    return map;
}

}  // namespace

const ScoreMap SCORE_MAP_NORMAL = pair_letters_with(SCORES_NORMAL);
const ScoreMap SCORE_MAP_REVERSED = pair_letters_with(SCORES_REVERSED);

}  // namespace orvel
