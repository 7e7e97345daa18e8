#include "corvane/log_file_names.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_registry.h"
#include "support/test_machine.h"

namespace {

platform::LocalTime Day(int year, int month, int day) {
    testing_support::FakeClock clock;
    clock.SetDate(year, month, day);
    return clock.now;
}

TEST(ExpandLogFileName, StepsBackByTheUnitOfTheFirstMarkerAndFillsIn) {
    struct Case {
        platform::LocalTime today;
        const char* pattern;
        int periods_back;
        int week_offset;
        const char* expected;
    };
    const Case cases[] = {
        {Day(2026, 12, 7), "LOGS\\CORV~Y~M.LOG", 0, 1, "LOGS\\CORV2612.LOG"},
        {Day(2026, 12, 7), "LOGS\\CORV~Y~M.LOG", 1, 1, "LOGS\\CORV2611.LOG"},
        {Day(2026, 1, 15), "LOGS\\CORV~Y~M.LOG", 1, 1, "LOGS\\CORV2512.LOG"},
        {Day(2026, 12, 7), "LOGS\\hg~Y~W.LOG", 0, 1, "LOGS\\hg2649.LOG"},
        {Day(2026, 12, 7), "LOGS\\hg~Y~W.LOG", 2, 1, "LOGS\\hg2647.LOG"},
        // ISO week 53 of 2026 still carries the calendar year 2027.
        {Day(2027, 1, 1), "jw~Y~W", 0, 1, "jw2752"},
        // ISO week 1 of 2025 minus the offset is week 00 of the calendar year 2024.
        {Day(2024, 12, 30), "jw~Y~W", 0, 1, "jw2400"},
        {Day(2024, 12, 30), "jw~Y~W", 0, 0, "jw2401"},
        {Day(2024, 12, 30), "jw~Y~W", 0, 2, "jw24-01"},
        {Day(2021, 1, 3), "jw~Y~W", 0, 0, "jw2153"},
        // A month back from the 31st lands on the last day of the shorter month.
        {Day(2025, 3, 31), "~Y~M~D", 0, 1, "250331"},
        {Day(2025, 3, 31), "x~M~Y", 1, 1, "x0225"},
        {Day(2025, 3, 31), "~Y~M~D", 1, 1, "250330"},
        {Day(2024, 2, 29), "~Y.LOG", 1, 1, "23.LOG"},
        {Day(2026, 1, 5), "~Y~M~D", 10, 1, "251226"},
        // ~D decides the unit even after ~M; the unit test is case-sensitive, so ~d does not.
        {Day(2026, 3, 1), "~M~D", 1, 1, "0228"},
        {Day(2026, 12, 7), "~d~M", 1, 1, "~d11"},
        // Only ~Y is replaced without regard to case.
        {Day(2026, 12, 7), "~y~m~w~d", 0, 1, "26~m~w~d"},
        {Day(2026, 12, 7), "~Y~Y~M~M", 0, 1, "26261212"},
        {Day(2026, 12, 7), "MAISER.LOG", 5, 1, "MAISER.LOG"},
        {Day(2026, 12, 7), "", 0, 1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " back " + std::to_string(c.periods_back) + " on " +
                     std::to_string(c.today.year) + "-" + std::to_string(c.today.month) + "-" +
                     std::to_string(c.today.day));
        EXPECT_EQ(corvane::ExpandLogFileName(c.pattern, c.periods_back, c.week_offset, c.today), c.expected);
    }
}

TEST(ExpandLogFileName, CutsTheNameTo255Characters) {
    const std::string pattern = std::string(254, 'a') + "~Y~M";
    EXPECT_EQ(corvane::ExpandLogFileName(pattern, 0, 1, Day(2026, 12, 7)), std::string(254, 'a') + "2");
}

TEST(LogFileNameFor, FindsThePatternByItsExactKey) {
    testing_support::TestMachine machine;
    machine.clock.SetDate(2026, 12, 7);
    text::LogList session;
    corvane::CorvaneContext context(machine.machine(), session);
    corvane::LogPatterns logs;
    logs.core = "C~Y~M";
    logs.smtp_server = "S~Y~M";
    logs.smtp_e2e = "E~Y~M";
    logs.smtp_relay = "R~Y~M";
    logs.pop3 = "P~Y~M";
    logs.imap = "I~Y~M";
    logs.maiser = "MAISER.LOG";
    logs.junkward = "jw~Y~W";
    logs.holdgate = "hg~Y~W";
    logs.scanmoat = "sm~Y~W";
    context.UpdateSettings([&](corvane::CorvaneSettings& s) { s.Logs = logs; });

    struct Case {
        const char* key;
        int periods_back;
        const char* expected;
    };
    const Case cases[] = {
        {"core", 0, "C2612"},        {"smtps", 1, "S2611"},     {"smtpe", 0, "E2612"},
        {"smtpc", 0, "R2612"},       {"pop3", 0, "P2612"},      {"imap", 12, "I2512"},
        {"maiser", 3, "MAISER.LOG"}, {"junkward", 0, "jw2649"}, {"holdgate", 1, "hg2648"},
        {"scanmoat", 0, "sm2649"},   {"Core", 0, ""},           {"smtp", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(corvane::LogFileNameFor(context, c.key, c.periods_back), c.expected);
    }
}

}  // namespace
