// A clock that shows the time a test sets.
#pragma once

#include <functional>

#include "platform/clock.h"

namespace testing_support {

class FakeClock final : public platform::Clock {
public:
    platform::LocalTime now;
    mutable std::uint64_t ticks = 0;
    mutable int slept_ms = 0;  // everything the code under test waited
    // What else happens while the code under test waits, called after each wait with the ticks.
    std::function<void(std::uint64_t)> after_sleep;

    platform::LocalTime Now() const override { return now; }
    std::uint64_t TickCountMs() const override { return ticks; }
    void Sleep(int milliseconds) const override {
        ticks += static_cast<std::uint64_t>(milliseconds);
        slept_ms += milliseconds;
        if (after_sleep) after_sleep(ticks);
    }

    // Sets the date (and a time of noon unless given); the day of the week is computed.
    void SetDate(int year, int month, int day, int hour = 12, int minute = 0, int second = 0,
                 int utc_offset_minutes = 0) {
        now = {};
        now.year = year;
        now.month = month;
        now.day = day;
        now.hour = hour;
        now.minute = minute;
        now.second = second;
        now.utc_offset_minutes = utc_offset_minutes;
        // Sakamoto's method: 0 is Sunday.
        static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
        const int y = month < 3 ? year - 1 : year;
        now.day_of_week = (y + y / 4 - y / 100 + y / 400 + kOffsets[month - 1] + day) % 7;
    }
};

}  // namespace testing_support
