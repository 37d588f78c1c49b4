// The local calendar date. Everything that needs "today" asks here, so that tests
// can fix the date (leap days, birthdays, tomorrow).
#pragma once

#include <compare>
#include <functional>
#include <string>

namespace orvel {

struct CivilDate {
    int year = 1970;
    int month = 1;
    int day = 1;
    friend auto operator<=>(const CivilDate&, const CivilDate&) = default;
};

// Today's local date, or the date set by set_today_for_tests.
CivilDate today();

// Replaces the clock; an empty function restores the real one.
void set_today_for_tests(std::function<CivilDate()> clock);

// "MM/DD/YYYY" with two-digit month and day and four-digit year.
std::string date_text(const CivilDate& date);

}  // namespace orvel
