// A SYSTEMTIME as the platform's LocalTime, for the clock and for file times.
#pragma once

#include <windows.h>

#include "platform/clock.h"

namespace platform::win32 {

inline LocalTime LocalTimeOf(const SYSTEMTIME& parts, int utc_offset_minutes) {
    LocalTime t;
    t.year = parts.wYear;
    t.month = parts.wMonth;
    t.day = parts.wDay;
    t.hour = parts.wHour;
    t.minute = parts.wMinute;
    t.second = parts.wSecond;
    t.millisecond = parts.wMilliseconds;
    t.day_of_week = parts.wDayOfWeek;
    t.utc_offset_minutes = utc_offset_minutes;
    return t;
}

}  // namespace platform::win32
