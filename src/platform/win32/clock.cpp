// Local time from the system clock and the time zone the system has set.
#include <windows.h>

#include "platform/clock.h"

namespace platform {

LocalTime SystemClock::Now() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone{};
    const DWORD zone_id = GetTimeZoneInformation(&zone);
    // Bias counts minutes from local time to UTC, so the offset is its negation.
    const LONG bias = zone.Bias + (zone_id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    LocalTime t;
    t.year = now.wYear;
    t.month = now.wMonth;
    t.day = now.wDay;
    t.hour = now.wHour;
    t.minute = now.wMinute;
    t.second = now.wSecond;
    t.millisecond = now.wMilliseconds;
    t.day_of_week = now.wDayOfWeek;
    t.utc_offset_minutes = static_cast<int>(-bias);
    return t;
}

}  // namespace platform
