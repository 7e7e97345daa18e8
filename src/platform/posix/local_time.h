// Seconds since the epoch as the platform's LocalTime, for the clock and for file times.
#pragma once

#include <ctime>

#include "platform/clock.h"

namespace platform::posix {

inline LocalTime LocalTimeOf(std::time_t seconds, int millisecond = 0) {
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = millisecond;
    t.day_of_week = parts.tm_wday;
    t.utc_offset_minutes = static_cast<int>(parts.tm_gmtoff / 60);
    return t;
}

}  // namespace platform::posix
