/*
 * Supplies the current calendar date from the system clock, or from a replacement function that
 * lives in one shared static and is consulted on every call to today.
 */
#include "core/patient/today.h"

#include <cstdio>
#include <ctime>

namespace orvel {
namespace {

std::function<CivilDate()>& test_clock() {
    static std::function<CivilDate()> clock;
    return clock;
}

CivilDate local_date_now() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#ifdef _WIN32
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    // std::tm counts years from 1900 and months from zero, so 124 and 0 become 2024 and 1.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
}

}  // namespace

CivilDate today() {
    if (test_clock()) return test_clock()();
    return local_date_now();
}

void set_today_for_tests(std::function<CivilDate()> clock) { test_clock() = std::move(clock); }

std::string date_text(const CivilDate& date) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d/%02d/%04d", date.month, date.day, date.year);
    return buffer;
}

}  // namespace orvel
