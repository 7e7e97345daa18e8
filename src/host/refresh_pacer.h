// Paces the log lists' refreshes: lines that wait are shown at once when the last refresh is at
// least an interval ago, and otherwise by a timer when the interval is over, so the lists change
// at most once an interval however fast lines come.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/clock.h"

namespace host {

class RefreshPacer {
public:
    // refresh shows what waits; start_timer asks for one TimerElapsed after the given milliseconds.
    RefreshPacer(const platform::Clock& clock, int interval_ms, std::function<void()> refresh,
                 std::function<void(int milliseconds)> start_timer);

    void LinesWaiting();
    void TimerElapsed();

private:
    void Refresh();

    const platform::Clock& clock_;
    const int interval_ms_;
    std::function<void()> refresh_;
    std::function<void(int)> start_timer_;
    bool refreshed_ = false;  // whether last_refresh_ms_ holds a time
    std::uint64_t last_refresh_ms_ = 0;
    bool timer_running_ = false;
};

}  // namespace host
