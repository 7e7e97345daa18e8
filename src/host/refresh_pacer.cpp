// Pacing of the log lists' refreshes.
#include "host/refresh_pacer.h"

namespace host {

RefreshPacer::RefreshPacer(const platform::Clock& clock, int interval_ms, std::function<void()> refresh,
                           std::function<void(int)> start_timer)
    : clock_(clock),
      interval_ms_(interval_ms),
      refresh_(std::move(refresh)),
      start_timer_(std::move(start_timer)) {}

void RefreshPacer::LinesWaiting() {
    // The running timer shows these lines too.
    if (timer_running_) return;
    const std::uint64_t since = clock_.TickCountMs() - last_refresh_ms_;
    if (!refreshed_ || since >= static_cast<std::uint64_t>(interval_ms_)) {
        Refresh();
        return;
    }
    timer_running_ = true;
    start_timer_(interval_ms_ - static_cast<int>(since));
}

void RefreshPacer::TimerElapsed() {
    if (!timer_running_) return;
    timer_running_ = false;
    Refresh();
}

void RefreshPacer::Refresh() {
    refreshed_ = true;
    last_refresh_ms_ = clock_.TickCountMs();
    refresh_();
}

}  // namespace host
