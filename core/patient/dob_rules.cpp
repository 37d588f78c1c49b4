/*
 * Turns typed month/day/year text into a checked calendar date and works out an age from it. Text
 * is split at its slashes, each part is read by its own small parser that yields nothing on bad
 * input, and the day is then held against the length of its month. The full check runs from blank
 * text through form and date order to the age, and stops at the first verdict that applies. No
 * state is kept between calls.
 */
#include "core/patient/dob_rules.h"

#include <cstddef>
#include <cstdint>

#include "core/text/utf8.h"

namespace orvel {
namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_nonzero_digit(char c) { return c >= '1' && c <= '9'; }
int digit(char c) { return c - '0'; }

// Century years count only when 400 divides them: 2000 is a leap year, 1900 is not.
bool is_leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// Expects a month already known to be 1 to 12, since any other number would fall to the default
// and get 31.
int days_in_month(int year, int month) {
    switch (month) {
        case 2:
            return is_leap_year(year) ? 29 : 28;
        case 4:
        case 6:
        case 9:
        case 11:
            return 30;
        default:
            return 31;
    }
}

// "1" to "9", or "01" to "12".
std::optional<int> read_month(std::string_view part) {
    if (part.size() == 1 && is_nonzero_digit(part[0])) return digit(part[0]);
    if (part.size() == 2 && is_digit(part[0]) && is_digit(part[1])) {
        const int month = digit(part[0]) * 10 + digit(part[1]);
        if (month >= 1 && month <= 12) return month;
    }
    return std::nullopt;
}

// "1" to "9", "01" to "31", or a blank and "1" to "9".
std::optional<int> read_day(std::string_view part) {
    if (part.size() == 1 && is_nonzero_digit(part[0])) return digit(part[0]);
    if (part.size() == 2 && part[0] == ' ' && is_nonzero_digit(part[1])) return digit(part[1]);
    if (part.size() == 2 && is_digit(part[0]) && is_digit(part[1])) {
        const int day = digit(part[0]) * 10 + digit(part[1]);
        if (day >= 1 && day <= 31) return day;
    }
    return std::nullopt;
}

// Exactly four digits; "0000" names no year.
std::optional<int> read_year(std::string_view part) {
    if (part.size() != 4) return std::nullopt;
    int year = 0;
    for (char c : part) {
        if (!is_digit(c)) return std::nullopt;
        year = year * 10 + digit(c);
    }
    if (year == 0) return std::nullopt;
    return year;
}

// Whether `text` is "MM/DD/YYYY" of digits, as the program writes dates.
bool is_written_date(std::string_view text) {
    if (text.size() != 10) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The conditional binds looser than ||, so positions 2 and 5 must hold a slash and the
        // other eight a digit.
        if (i == 2 || i == 5 ? text[i] != '/' : !is_digit(text[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<CivilDate> read_date_text(std::string_view text) {
    // The two "/": where a date such as the program writes has them, without a
    // search; the parts are read and checked alike either way.
    std::size_t first = 2;
    std::size_t second = 5;
    // This settles only where the slashes are: "13/45/2020" passes here and is refused by
    // read_month below.
    if (!is_written_date(text)) {
        first = text.find('/');
        if (first == std::string_view::npos) return std::nullopt;
        second = text.find('/', first + 1);
        if (second == std::string_view::npos) return std::nullopt;
    }

    const auto month = read_month(text.substr(0, first));
    // For "1/ 5/2024" the slashes are at 1 and 4, so the day part is the two characters " 5".
    const auto day = read_day(text.substr(first + 1, second - first - 1));
    const auto year = read_year(text.substr(second + 1));  // a third "/" makes it 5+ long
    if (!month || !day || !year) return std::nullopt;
    // Comes after the test for missing parts, because it dereferences them. 02/29/2023 stops here,
    // as that February has 28 days.
    if (*day > days_in_month(*year, *month)) return std::nullopt;
    return CivilDate{*year, *month, *day};
}

std::optional<CivilDate> accepted_dob(std::string_view text) {
    return read_date_text(trim_whitespace(text));
}

bool not_after(const CivilDate& date, const CivilDate& today) { return date <= today; }

int age_in_years(const CivilDate& birth, const CivilDate& today) {
    // Born 02/29/2000, on 02/28/2023 the birthday is still to come, giving 23 - 1 = 22.
    const bool birthday_to_come =
        today.month < birth.month || (today.month == birth.month && today.day < birth.day);
    return today.year - birth.year - (birthday_to_come ? 1 : 0);
}

DobCheck check_dob(std::string_view text, const CivilDate& today) {
    // Tested first, since accepted_dob gives nothing for blank text as well and the verdict would
    // become bad_form.
    if (trim_whitespace(text).empty()) return {DobVerdict::empty};
    const auto birth = accepted_dob(text);
    if (!birth) return {DobVerdict::bad_form};
    // Keeps later dates away from age_in_years, which could return a negative age for them.
    if (!not_after(*birth, today)) return {DobVerdict::after_today};
    return {DobVerdict::accepted, age_in_years(*birth, today)};
}

}  // namespace orvel
