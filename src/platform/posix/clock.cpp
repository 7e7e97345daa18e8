// Local time through the C library, which follows TZ.
#include <sys/time.h>

#include <ctime>

#include "platform/clock.h"

namespace platform {

LocalTime SystemClock::Now() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    std::tm parts{};
    const std::time_t seconds = now.tv_sec;
    localtime_r(&seconds, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(now.tv_usec / 1000);
    t.day_of_week = parts.tm_wday;
    t.utc_offset_minutes = static_cast<int>(parts.tm_gmtoff / 60);
    return t;
}

}  // namespace platform
