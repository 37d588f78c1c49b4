// The date-of-birth text the program accepts, and the age in whole years.
//
// A date text is month "/" day "/" year from its first character to its last:
//   month  1 to 12, as one digit (1 to 9) or two digits (01 to 12);
//   day    1 to 31, as one digit (1 to 9), two digits (01 to 31), or a blank
//          followed by one digit (" 5");
//   year   exactly four digits, 0001 to 9999.
// The date must exist in the Gregorian calendar (leap years included).
#pragma once

#include <optional>
#include <string_view>

#include "core/patient/today.h"

namespace orvel {

// The date that `text` names, exactly as it stands: a blank before the month or
// after the year makes it unreadable. Dates after today are read like any other.
// The date picker starts from this reading of the entry.
std::optional<CivilDate> read_date_text(std::string_view text);

// The date of birth that the entry's check reads: white space around the text is
// ignored (the entry keeps it). Nothing when the rest is not a date text.
std::optional<CivilDate> accepted_dob(std::string_view text);

// True when `date` is `today` or earlier.
bool not_after(const CivilDate& date, const CivilDate& today);

// Completed years from `birth` to `today`: the birthday counts once today's month
// and day reach the birth month and day (someone born on February 29 turns a year
// older on March 1 in other years).
int age_in_years(const CivilDate& birth, const CivilDate& today);

enum class DobVerdict {
    empty,        // nothing but white space: no date of birth, no age
    bad_form,     // not a date text, or a date that does not exist
    after_today,  // a real date, later than today
    accepted,
};

struct DobCheck {
    DobVerdict verdict = DobVerdict::empty;
    int age = 0;  // set when accepted
};

// The whole check of a typed date of birth against today.
DobCheck check_dob(std::string_view text, const CivilDate& today);

}  // namespace orvel
