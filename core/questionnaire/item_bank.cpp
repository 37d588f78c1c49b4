/*
 * Turns the published item tables into the shorter forms that scoring obtains through
 * form_for_code. Form B has no texts of its own: they are picked out of Form A by number, and both
 * lists then pass through the same filter, which drops items and shifts the reversed positions to
 * match. Objects at namespace scope here are initialized from top to bottom, so the tables must
 * stay above the calls to form_b_texts and forms that read them.
 */
#include "core/questionnaire/item_bank.h"

#include <tuple>

namespace orvel {

// Form A order. Reverse-scored (positively worded): 1, 9, 11, 16, 19, 21.
// Removed at start-up (unpleasantly loud sounds): 3, 8, 13, 17, 20, 22.
const ItemTexts FORM_A_QUESTIONS_AS_WRITTEN = {
    /* 1 */
    "When I am paying at a busy supermarket checkout, I can follow what the cashier "
    "says to me without asking them to repeat it.",
    /* 2 */
    "I find it hard to keep up with a lecture or a talk when the speaker walks around "
    "or turns away from the audience while speaking.",
    /* 3 */ "The beeping of alarms and smoke detectors is unpleasantly loud to me.",
    /* 4 */ "I struggle to understand a family member who talks to me from another room.",
    /* 5 */ "I miss parts of the dialogue when I watch a film at the cinema.",
    /* 6 */
    "When the news is on the car radio and the other passengers are chatting, I have "
    "trouble following what the newsreader says.",
    /* 7 */ "I have trouble keeping up with the conversation at a dinner with a group of people.",
    /* 8 */ "The noise of heavy traffic on a busy road is unpleasantly loud to me.",
    /* 9 */
    "I can understand a person who is speaking to me from the far side of a large room, "
    "even when they do not raise their voice.",
    /* 10 */ "In a small office, I miss words when someone interviews me or asks me questions.",
    /* 11 */
    "At the theater, I can follow the actors\u2019 lines even when people in the "
    "audience around me are rustling, coughing or whispering.",
    /* 12 */ "I have to ask a friend to repeat things when we chat together in a quiet place.",
    /* 13 */ "The sound of running water from a tap or a shower is unpleasantly loud to me.",
    /* 14 */
    "When I am talking with a small group of people, I find it difficult to work out "
    "who is speaking and what they are saying.",
    /* 15 */
    "I find it hard to understand my doctor during an examination in the "
    "doctor\u2019s room.",
    /* 16 */
    "When several people are talking at the same time, I can still pick out and follow "
    "the voice of the person I want to listen to.",
    /* 17 */
    "The noise of construction work, such as drilling and hammering, is unpleasantly "
    "loud to me.",
    /* 18 */ "I find it hard to hear what the speaker says at lectures or at church services.",
    /* 19 */ "I can carry on a conversation when I am standing in a crowd of people.",
    /* 20 */ "The siren of a fire engine passing nearby is unpleasantly loud to me.",
    /* 21 */ "I can understand most of the sermon when I attend a religious service.",
    /* 22 */ "The screech of car tires braking hard is unpleasantly loud to me.",
    /* 23 */
    "In a quiet conversation with just one other person, I have to ask them to repeat "
    "what they said.",
    /* 24 */
    "When an air conditioner or a fan is running in the room, I have difficulty "
    "understanding what the people around me are saying.",
};
// Positions, not item numbers: 8 stands for item 9. Reordering the texts above means changing
// these sets too.
const IndexSet FORM_A_REVERSED_AS_WRITTEN = {0, 8, 10, 15, 18, 20};
const IndexSet FORM_A_GLOBAL_EXCLUDE_AS_WRITTEN = {2, 7, 12, 16, 19, 21};

// The first entry is 20, so Form B opens with Form A's item 20. Each number from 1 to 24 must
// occur exactly once, or one item would appear twice and another be lost.
const std::array<int, PUBLISHED_ITEM_COUNT> FORM_B_AS_FORM_A_NUMBERS = {
    20, 14, 18, 7, 11, 15, 6, 13, 12, 16, 17, 24, 5, 8, 10, 2, 23, 3, 21, 1, 19, 22, 4, 9};

namespace {

ItemTexts form_b_texts() {
    ItemTexts texts;
    texts.reserve(PUBLISHED_ITEM_COUNT);
    for (int a_number : FORM_B_AS_FORM_A_NUMBERS) {
        texts.push_back(FORM_A_QUESTIONS_AS_WRITTEN[static_cast<std::size_t>(a_number - 1)]);
    }
    return texts;
}

}  // namespace

const ItemTexts FORM_B_QUESTIONS_AS_WRITTEN = form_b_texts();
// Tied to the number table: Form A's reversed item 11 is its entry 4 and item 16 its entry 9, so a
// change of order there must be carried over here.
const IndexSet FORM_B_REVERSED_AS_WRITTEN = {4, 9, 18, 19, 20, 23};
const IndexSet FORM_B_GLOBAL_EXCLUDE_AS_WRITTEN = {0, 7, 10, 13, 17, 21};

const std::vector<int> FORM_A_REMOVE = {3, 8, 13, 17, 20, 22};
// The same six items as in FORM_A_REMOVE, under Form B's numbering: its item 1 is Form A's 20 and
// its item 8 is Form A's 13.
const std::vector<int> FORM_B_REMOVE = {1, 8, 11, 14, 18, 22};

std::pair<ItemTexts, IndexSet> _filter_questions_and_remap_sets(
    const ItemTexts& questions, const IndexSet& reversed_set,
    const std::vector<int>& remove_items_1based) {
    IndexSet removed;
    // A repeated number collapses in the set, and one beyond the end of the list matches no item,
    // so neither disturbs the result.
    for (int number : remove_items_1based) removed.insert(number - 1);

    ItemTexts kept;
    std::vector<int> new_index(questions.size(), -1);
    for (std::size_t old = 0; old < questions.size(); ++old) {
        if (removed.count(static_cast<int>(old)) != 0) continue;
        // Must come before the push: the size so far is the place this item is about to take. In
        // Form A, item 9 moves from position 8 to 6 because items 3 and 8 are gone.
        new_index[old] = static_cast<int>(kept.size());
        kept.push_back(questions[old]);
    }

    IndexSet remapped;
    for (int old : reversed_set) {
        // The range is tested before indexing. A reversed position that is out of range or was
        // removed is dropped, so it can't mark a neighboring item as reversed. Form A's set ends
        // as 0, 6, 8, 12, 14, 15.
        if (old >= 0 && static_cast<std::size_t>(old) < new_index.size() && new_index[old] >= 0) {
            remapped.insert(new_index[old]);
        }
    }
    return {kept, remapped};
}

namespace {

// Owns the filtered data. The public references and every Form point into the one instance, so it
// has to stay in place once built.
struct Forms {
    ItemTexts a_questions;
    IndexSet a_reversed;
    IndexSet a_exclude;
    ItemTexts b_questions;
    IndexSet b_reversed;
    IndexSet b_exclude;
};

// Built once, the first time any form is used: Form A's removal, then Form B's,
// then the exclusion sets emptied (they have nothing left to act on).
const Forms& forms() {
    static const Forms built = [] {
        Forms f;
        std::tie(f.a_questions, f.a_reversed) = _filter_questions_and_remap_sets(
            FORM_A_QUESTIONS_AS_WRITTEN, FORM_A_REVERSED_AS_WRITTEN, FORM_A_REMOVE);
        std::tie(f.b_questions, f.b_reversed) = _filter_questions_and_remap_sets(
            FORM_B_QUESTIONS_AS_WRITTEN, FORM_B_REVERSED_AS_WRITTEN, FORM_B_REMOVE);
        // Neither exclusion set is assigned above, so both are still empty, as constructed.
        return f;
    }();
    return built;
}

}  // namespace

const ItemTexts& FORM_A_QUESTIONS = forms().a_questions;
const IndexSet& FORM_A_REVERSED = forms().a_reversed;
const IndexSet& FORM_A_GLOBAL_EXCLUDE = forms().a_exclude;
const ItemTexts& FORM_B_QUESTIONS = forms().b_questions;
const IndexSet& FORM_B_REVERSED = forms().b_reversed;
const IndexSet& FORM_B_GLOBAL_EXCLUDE = forms().b_exclude;

// Copies no texts or sets: equal codes give references to the same objects. compute_global_scores
// compares the addresses of the sets to pick its prepared bits, so handing out copies would defeat
// that match.
Form form_for_code(std::string_view code) {
    if (code == "A") return {FORM_A_QUESTIONS, FORM_A_REVERSED, FORM_A_GLOBAL_EXCLUDE};
    return {FORM_B_QUESTIONS, FORM_B_REVERSED, FORM_B_GLOBAL_EXCLUDE};
}

}  // namespace orvel
