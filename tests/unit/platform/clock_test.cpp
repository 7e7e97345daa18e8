#include "platform/clock.h"

#ifndef _WIN32
#include "platform/posix/local_time.h"
#endif

#include <gtest/gtest.h>

#include <tuple>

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

// A listing's many file times converted a day at a time give what the time zone gives each, on the
// days summer time starts and ends too, and before 1970.
TEST(Clock, FileTimesOfAListingConvertAsEachAlone) {
    const char* old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    for (const char* tz : {"UTC0", "CET-1CEST,M3.5.0,M10.5.0/3", "NST+3:30NDT,M3.2.0,M11.1.0", "XST-13"}) {
        SCOPED_TRACE(tz);
        setenv("TZ", tz, 1);
        tzset();
        platform::posix::FileTimeConverter times;
        // From late March to early April 2024 and around the end of October, each 7 minutes and 13 s.
        for (const std::time_t from :
             {std::time_t{1711580000}, std::time_t{1729900000}, std::time_t{-100000}}) {
            for (std::time_t t = from; t < from + 4 * 86400; t += 433) {
                const platform::LocalTime one = platform::posix::LocalTimeOf(t);
                const platform::LocalTime many = times.Convert(t);
                ASSERT_EQ(std::tie(many.year, many.month, many.day, many.hour, many.minute, many.second,
                                   many.day_of_week, many.utc_offset_minutes),
                          std::tie(one.year, one.month, one.day, one.hour, one.minute, one.second,
                                   one.day_of_week, one.utc_offset_minutes))
                    << t;
            }
        }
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
