// Seconds since the epoch as the platform's LocalTime, for the clock and for file times.
#pragma once

#include <cstdint>
#include <ctime>

#include "platform/clock.h"
#include "text/civil_date.h"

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

// The local times of many file times, as a folder listing has them: the time zone is asked once for
// each day of UTC the times fall on, and the day's times are counted from its offset, when the day
// starts and ends with the same one (no change of summer time within it); other days ask for each.
class FileTimeConverter {
public:
    LocalTime Convert(std::time_t seconds) {
        constexpr std::int64_t kDay = 86400;
        const std::int64_t at = static_cast<std::int64_t>(seconds);
        const std::int64_t day = at >= 0 ? at / kDay : (at - kDay + 1) / kDay;
        if (!known_ || day != day_) {
            const LocalTime start = LocalTimeOf(static_cast<std::time_t>(day * kDay));
            const LocalTime end = LocalTimeOf(static_cast<std::time_t>(day * kDay + kDay - 1));
            known_ = true;
            day_ = day;
            uniform_ = start.utc_offset_minutes == end.utc_offset_minutes;
            offset_minutes_ = start.utc_offset_minutes;
        }
        if (!uniform_) return LocalTimeOf(seconds);
        const std::int64_t local = at + std::int64_t{offset_minutes_} * 60;
        const std::int64_t local_day = local >= 0 ? local / kDay : (local - kDay + 1) / kDay;
        const std::int64_t second_of_day = local - local_day * kDay;
        const text::CivilDate date = text::CivilFromDays(local_day);
        LocalTime t;
        t.year = static_cast<int>(date.year);
        t.month = date.month;
        t.day = date.day;
        t.hour = static_cast<int>(second_of_day / 3600);
        t.minute = static_cast<int>(second_of_day / 60 % 60);
        t.second = static_cast<int>(second_of_day % 60);
        t.day_of_week = static_cast<int>(((local_day % 7) + 11) % 7);  // 1 January 1970 was a Thursday
        t.utc_offset_minutes = offset_minutes_;
        return t;
    }

private:
    bool known_ = false;
    bool uniform_ = false;
    std::int64_t day_ = 0;
    int offset_minutes_ = 0;
};

}  // namespace platform::posix
