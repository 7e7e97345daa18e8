// Dates of the proleptic Gregorian calendar as day counts, and back (H. Hinnant's algorithms).
#pragma once

#include <cstdint>

namespace text {

struct CivilDate {
    std::int64_t year;
    int month;  // 1 to 12
    int day;    // 1 to 31
};

// Days since 1 January 1970.
std::int64_t DaysFromCivil(const CivilDate& date);
CivilDate CivilFromDays(std::int64_t days);

bool IsLeapYear(std::int64_t year);
int DaysInMonth(std::int64_t year, int month);

}  // namespace text
