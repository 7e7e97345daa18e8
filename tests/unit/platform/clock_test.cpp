#include "platform/clock.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>
#include <thread>

namespace {

// The local time put back to UTC through its own offset.
std::chrono::system_clock::time_point AsUtc(const platform::LocalTime& t) {
    using namespace std::chrono;
    const sys_days date =
        year{t.year} / month{static_cast<unsigned>(t.month)} / day{static_cast<unsigned>(t.day)};
    return date + hours{t.hour} + minutes{t.minute - t.utc_offset_minutes} + seconds{t.second} +
           milliseconds{t.millisecond};
}

void ExpectPlausible(const platform::LocalTime& t) {
    EXPECT_GE(t.year, 2024);
    EXPECT_GE(t.month, 1);
    EXPECT_LE(t.month, 12);
    EXPECT_GE(t.day, 1);
    EXPECT_LE(t.day, 31);
    EXPECT_GE(t.hour, 0);
    EXPECT_LE(t.hour, 23);
    EXPECT_GE(t.minute, 0);
    EXPECT_LE(t.minute, 59);
    EXPECT_GE(t.second, 0);
    EXPECT_LE(t.second, 60);
    EXPECT_GE(t.millisecond, 0);
    EXPECT_LE(t.millisecond, 999);
    EXPECT_LE(std::abs(t.utc_offset_minutes), 14 * 60);
    using namespace std::chrono;
    const year_month_day date{year{t.year}, month{static_cast<unsigned>(t.month)},
                              day{static_cast<unsigned>(t.day)}};
    ASSERT_TRUE(date.ok());
    EXPECT_EQ(static_cast<unsigned>(t.day_of_week), weekday{sys_days{date}}.c_encoding()) << "0 is Sunday";
    // Local time less its offset must be the UTC time now, which catches a sign error in the offset.
    EXPECT_LT(abs(AsUtc(t) - system_clock::now()), seconds{5});
}

TEST(Clock, NowIsTheLocalTimeWithItsOffset) {
    const platform::SystemClock clock;
    ExpectPlausible(clock.Now());
}

TEST(Clock, TickCountGrows) {
    const platform::SystemClock clock;
    const std::uint64_t before = clock.TickCountMs();
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    const std::uint64_t after = clock.TickCountMs();
    EXPECT_GE(after - before, 25u);
    EXPECT_LT(after - before, 5000u);
}

#ifndef _WIN32
TEST(Clock, OffsetFollowsTz) {
    const char* old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const struct {
        const char* tz;
        int offset;
    } cases[] = {{"UTC0", 0}, {"XST-2", 120}, {"YST+5:30", -330}};
    const platform::SystemClock clock;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tz);
        setenv("TZ", c.tz, 1);
        tzset();
        const platform::LocalTime now = clock.Now();
        EXPECT_EQ(now.utc_offset_minutes, c.offset);
        ExpectPlausible(now);
    }
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}
#endif

}  // namespace
