// The 24 published items in their two orders, and the two 18-item forms the
// program works with after removing the six items about unpleasantly loud sounds.
#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orvel {

using IndexSet = std::set<int>;
using ItemTexts = std::vector<std::string>;

inline constexpr int PUBLISHED_ITEM_COUNT = 24;

// The tables as published: 0-based positions into the 24-item lists, and the
// 1-based item numbers that are removed when the program starts.
extern const ItemTexts FORM_A_QUESTIONS_AS_WRITTEN;
extern const IndexSet FORM_A_REVERSED_AS_WRITTEN;
extern const IndexSet FORM_A_GLOBAL_EXCLUDE_AS_WRITTEN;
extern const ItemTexts FORM_B_QUESTIONS_AS_WRITTEN;
extern const IndexSet FORM_B_REVERSED_AS_WRITTEN;
extern const IndexSet FORM_B_GLOBAL_EXCLUDE_AS_WRITTEN;
extern const std::vector<int> FORM_A_REMOVE;
extern const std::vector<int> FORM_B_REMOVE;

// Form B position (0-based) -> Form A item number (1-based) of the same item.
extern const std::array<int, PUBLISHED_ITEM_COUNT> FORM_B_AS_FORM_A_NUMBERS;

// Removes the items with the given 1-based numbers and moves the reversed
// positions along with the remaining items. The arguments are left unchanged.
std::pair<ItemTexts, IndexSet> _filter_questions_and_remap_sets(
    const ItemTexts& questions, const IndexSet& reversed_set,
    const std::vector<int>& remove_items_1based);

// The forms as the rest of the program sees them: 18 items each, the reversed
// sets remapped, and nothing excluded from the global score.
extern const ItemTexts& FORM_A_QUESTIONS;
extern const IndexSet& FORM_A_REVERSED;
extern const IndexSet& FORM_A_GLOBAL_EXCLUDE;
extern const ItemTexts& FORM_B_QUESTIONS;
extern const IndexSet& FORM_B_REVERSED;
extern const IndexSet& FORM_B_GLOBAL_EXCLUDE;

struct Form {
    const ItemTexts& questions;
    const IndexSet& reversed;
    const IndexSet& global_exclude;
};

// Form code "A" gives Form A; every other code gives Form B.
Form form_for_code(std::string_view code);

}  // namespace orvel
