// Local time from the system clock and the time zone the system has set.
#include <windows.h>

#include "platform/clock.h"
#include "platform/win32/local_time.h"

namespace platform {

LocalTime SystemClock::Now() const {
    SYSTEMTIME now{};
    GetLocalTime(&now);
    TIME_ZONE_INFORMATION zone{};
    const DWORD zone_id = GetTimeZoneInformation(&zone);
    // Bias counts minutes from local time to UTC, so the offset is its negation.
    const LONG bias = zone.Bias + (zone_id == TIME_ZONE_ID_DAYLIGHT ? zone.DaylightBias : zone.StandardBias);
    return win32::LocalTimeOf(now, static_cast<int>(-bias));
}

}  // namespace platform
