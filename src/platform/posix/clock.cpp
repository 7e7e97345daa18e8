// Local time through the C library, which follows TZ.
#include <sys/time.h>

#include "platform/clock.h"
#include "platform/posix/local_time.h"

namespace platform {

LocalTime SystemClock::Now() const {
    timeval now{};
    gettimeofday(&now, nullptr);
    return posix::LocalTimeOf(now.tv_sec, static_cast<int>(now.tv_usec / 1000));
}

}  // namespace platform
