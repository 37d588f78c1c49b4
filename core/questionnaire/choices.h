// The layout and test-type choices. The Patient page's holders and the session
// file keep them as text codes; the rest of the program works with the enums and
// converts where the text is read. A code that no choice has (an edited file can
// hold one) is kept as it is and reads as the first choice.
#pragma once

#include <string_view>

namespace orvel {

enum class Layout { paged, all };
enum class TestType { unaided, both };

inline constexpr std::string_view LAYOUT_PAGED_CODE = "paged";
inline constexpr std::string_view LAYOUT_ALL_CODE = "all";
inline constexpr std::string_view TEST_TYPE_UNAIDED_CODE = "unaided";
inline constexpr std::string_view TEST_TYPE_BOTH_CODE = "both";

// "all" is every item on one page; every other code one item per page.
constexpr Layout layout_for_code(std::string_view code) {
    return code == LAYOUT_ALL_CODE ? Layout::all : Layout::paged;
}

// "both" adds the aided column; every other code is unaided only.
constexpr TestType test_type_for_code(std::string_view code) {
    return code == TEST_TYPE_BOTH_CODE ? TestType::both : TestType::unaided;
}
constexpr bool is_both(std::string_view test_type_code) {
    return test_type_for_code(test_type_code) == TestType::both;
}

}  // namespace orvel
