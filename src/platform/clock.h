// Local time with its offset from UTC, and a millisecond tick counter.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    int year = 1899;
    int month = 12;  // 1 to 12
    int day = 30;    // 1 to 31
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
    int day_of_week = 6;         // 0 is Sunday
    int utc_offset_minutes = 0;  // local time minus UTC
};

class Clock {
public:
    virtual ~Clock() = default;
    virtual LocalTime Now() const = 0;
    virtual std::uint64_t TickCountMs() const = 0;
    // Waits; a fake clock only moves its ticks on.
    virtual void Sleep(int milliseconds) const = 0;
};

// The machine's clock and time zone (TZ on POSIX, the time zone information on Windows).
class SystemClock final : public Clock {
public:
    LocalTime Now() const override;
    std::uint64_t TickCountMs() const override;
    void Sleep(int milliseconds) const override;
};

}  // namespace platform
