// The tick counter, common to both platforms.
#include <chrono>
#include <thread>

#include "platform/clock.h"

namespace platform {

std::uint64_t SystemClock::TickCountMs() const {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void SystemClock::Sleep(int milliseconds) const {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace platform
