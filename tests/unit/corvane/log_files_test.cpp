#include "corvane/log_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

#include "corvane_folder.h"
#include "support/temp_dir.h"
#include "text/named_error.h"
#include "text/text.h"

namespace {

using Lines = std::vector<std::string>;

// A Corvane folder with a LOGS folder, on 7 December 2026 (ISO week 50).
class Logs : public corvane_testing::CorvaneFolder {
protected:
    Logs() {
        clock_.SetDate(2026, 12, 7);
        temp_.MakeFolder("LOGS");
    }

    std::string Log(std::string_view name) const { return temp_.str() + "\\LOGS\\" + std::string(name); }
    std::string WriteLog(std::string_view name, std::string_view contents) const {
        temp_.Write("LOGS/" + std::string(name), contents);
        return Log(name);
    }
};

TEST_F(Logs, FindLogFileFallsBackToThePreviousPeriodOnce) {
    using corvane::LogFileSearch;
    struct Case {
        const char* key;
        std::vector<const char*> present;
        LogFileSearch result;
        const char* current;  // the name tried first
        const char* name;     // the name given back
    };
    const Case cases[] = {
        {"core", {"CORV2612.LOG", "CORV2611.LOG"}, LogFileSearch::kFound, "CORV2612.LOG", "CORV2612.LOG"},
        {"core", {"CORV2611.LOG"}, LogFileSearch::kFound, "CORV2612.LOG", "CORV2611.LOG"},
        {"core", {"CORV2610.LOG"}, LogFileSearch::kNotFound, "CORV2612.LOG", "CORV2611.LOG"},
        {"holdgate", {"hg2648.LOG"}, LogFileSearch::kFound, "hg2649.LOG", "hg2648.LOG"},
        {"Core", {"CORV2612.LOG"}, LogFileSearch::kUnknownKey, nullptr, nullptr},
        {"", {}, LogFileSearch::kUnknownKey, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " with " + std::to_string(c.present.size()) + " files");
        testing_support::TempDir logs;
        const auto in_logs = [&](const char* name) {
            return name ? logs.str() + "\\" + name : std::string();
        };
        settings_.Logs.core = in_logs("CORV~Y~M.LOG");
        settings_.Logs.holdgate = in_logs("hg~Y~W.LOG");
        for (const char* name : c.present)
            logs.Write(name, "x\r\n");
        Lines expected_log;
        if (c.current && std::string(c.current) != c.name)
            expected_log.push_back("Logfile not found, looking for previous (" + in_logs(c.current) + ")");
        if (c.result == LogFileSearch::kFound) expected_log.push_back("Getting logfile " + in_logs(c.name));

        const std::size_t before = session_.Lines().size();
        const corvane::LogFileChoice choice = corvane::FindLogFile(context_, settings_, c.key);
        EXPECT_EQ(choice.result, c.result);
        EXPECT_EQ(choice.name, in_logs(c.name));
        const Lines all = session_.Lines();
        EXPECT_EQ(Lines(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()), expected_log);
    }
}

TEST_F(Logs, TailOfALongLogDropsItsCutFirstLineAndShowsTheRestNewestFirst) {
    // 2173 lines of 46 bytes and a last one of 42: 100000 bytes, cut 64000 from the end, which
    // is 18 bytes before the end of line 782.
    std::string log;
    char line[64];
    for (int i = 0; i < 2173; ++i) {
        std::snprintf(line, sizeof line, "entry %04d %s\r\n", i, std::string(33, 'x').c_str());
        log += line;
    }
    log += "last entry " + std::string(29, 'z') + "\r\n";
    ASSERT_EQ(log.size(), 100000u);
    const std::string name = WriteLog("long.log", log);

    ASSERT_EQ(corvane::kDefaultLogCut, 64000);
    const corvane::LogTail tail = corvane::ReadLogTail(context_, name, corvane::kDefaultLogCut);
    EXPECT_TRUE(tail.truncated);
    const Lines lines = text::SplitLines(tail.text);
    ASSERT_EQ(lines.size(), 2173u - 783u + 1u);
    EXPECT_EQ(lines.front(), "last entry " + std::string(29, 'z'));
    EXPECT_EQ(lines[1], "entry 2172 " + std::string(33, 'x'));
    EXPECT_EQ(lines.back(), "entry 0783 " + std::string(33, 'x'));
    EXPECT_EQ(tail.text.size(), 64000u - 18u);
    EXPECT_TRUE(tail.text.ends_with("\r\n"));
}

TEST_F(Logs, TailOfAShortLogIsWholeNewestFirstOrAFailureText) {
    struct Case {
        const char* what;
        std::string contents;
        int log_cut;
        std::string text;
        bool truncated;
    };
    const Case cases[] = {
        {"every line end", "first\r\nsecond\nthird\rfourth", 64000, "fourth\r\nthird\r\nsecond\r\nfirst\r\n",
         false},
        {"exactly LogCut bytes", "a\r\nb\r\n", 6, "b\r\na\r\n", false},
        {"one byte more", "a\r\nb\r\nc", 6, "c\r\nb\r\n", true},
        {"cut at a line start still drops a line", "aa\r\nbb\r\ncc\r\n", 8, "cc\r\n", true},
        {"the text ends at a NUL", std::string("one\r\ntwo\0three\r\n", 16), 64000, "two\r\none\r\n", false},
        {"empty lines stay", "a\r\n\r\nb\r\n", 64000, "b\r\n\r\na\r\n", false},
        {"empty", "", 64000, "", false},
        {"LogCut 0", "a\r\n", 0, "", true},
        {"negative LogCut reads nothing", "a\r\n", -5, "", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const corvane::LogTail tail =
            corvane::ReadLogTail(context_, WriteLog("short.log", c.contents), c.log_cut);
        EXPECT_EQ(tail.text, c.text);
        EXPECT_EQ(tail.truncated, c.truncated);
    }

    EXPECT_EQ(corvane::ReadLogTail(context_, "", corvane::kDefaultLogCut).text,
              "File name error for logfile");
    EXPECT_EQ(corvane::ReadLogTail(context_, Log("missing.log"), corvane::kDefaultLogCut).text,
              "No log entries found");
    EXPECT_EQ(corvane::ReadLogTail(context_, temp_.str() + "\\LOGS", corvane::kDefaultLogCut).text,
              "No log entries found");
    EXPECT_FALSE(corvane::ReadLogTail(context_, Log("missing.log"), corvane::kDefaultLogCut).truncated);
}

// Holdgate lines: the code, a blank, the stamp, and what Holdgate says about the connection.
std::string Line(char code, std::string_view stamp) {
    return std::string(1, code) + " " + std::string(stamp) + " 192.0.2.7 <a@example.test>\r\n";
}

// The figures as one line, so a table can hold them and a failure shows them.
std::string Describe(const corvane::HoldgateFigures& f) {
    const auto item = [](std::string_view name, std::int64_t count, const corvane::HoldgateShare& share) {
        return std::string(name) + " " + std::to_string(count) + " (" +
               (share ? std::to_string(*share) : "-") + "%)";
    };
    return "total " + std::to_string(f.total) + ", " + item("handled", f.handled, f.handled_share) + ", " +
           item("refused", f.refused, f.refused_share) + ", " + item("allowed", f.allowed, f.allowed_share) +
           ", " + item("unlocked", f.unlocked, f.unlocked_share) + ", " +
           item("ok list", f.ok_list, f.ok_list_share) + ", " +
           item("whitelisted", f.whitelisted, f.whitelisted_share);
}

Lines Keys(const corvane::HoldgateSummary& summary) {
    Lines keys;
    for (const auto& day : summary.days)
        keys.push_back(day.key);
    return keys;
}

TEST_F(Logs, SummaryOfOneDayGivesItsFiguresAndTheTotals) {
    std::string log;
    for (const char* stamp : {"20261207 080000", "20261207 080001", "20261207 080002", "20261207 080003"})
        log += Line('_', stamp);
    log += Line('N', "20261207 080004") + Line('O', "20261207 080005") + Line('U', "20261207 080006") +
           Line('W', "20261207 080007") + Line('L', "20261207 235959");

    const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("hg2649.LOG", log));
    EXPECT_EQ(summary.start_stamp, "20261207 080000");
    EXPECT_EQ(summary.end_stamp, "20261207 235959");
    ASSERT_EQ(Keys(summary), Lines{"20261207"});
    const std::string figures =
        "total 4, handled 4 (100%), refused 1 (25%), allowed 3 (75%), unlocked 0 (0%), ok list 1 (33%), "
        "whitelisted 2 (67%)";
    EXPECT_EQ(Describe(summary.days[0].figures), figures);
    EXPECT_EQ(Describe(summary.totals), figures);
}

TEST_F(Logs, SummaryKeepsTheDaysInTheOrderTheyFirstOccurAndTotalsFromTheSums) {
    // The later day comes first in the file. Day 8: allowed 1 of 2 (50%); day 7: 3 of 3 (100%);
    // the totals take 4 of 5 (80%), not the average of the two days.
    const std::string log = Line('_', "20261208 000001") + Line('N', "20261208 000002") +
                            Line('O', "20261208 000003") + Line('_', "20261207 100000") +
                            Line('O', "20261207 100001") + Line('O', "20261207 100001") +
                            Line('W', "20261207 100002") + Line('L', "20261207 100003") +
                            Line('H', "20261209 000000") + Line('_', "20261208 235959");
    const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("two.log", log));

    EXPECT_EQ(summary.start_stamp, "20261208 000001");
    EXPECT_EQ(summary.end_stamp, "20261208 235959");
    ASSERT_EQ(Keys(summary), (Lines{"20261208", "20261207", "20261209"}));
    EXPECT_EQ(Describe(summary.days[0].figures),
              "total 2, handled 2 (100%), refused 1 (50%), allowed 1 (50%), unlocked 0 (0%), "
              "ok list 1 (100%), whitelisted 0 (0%)");
    EXPECT_EQ(Describe(summary.days[1].figures),
              "total 1, handled 3 (300%), refused 0 (0%), allowed 3 (100%), unlocked -1 (-%), "
              "ok list 2 (67%), whitelisted 2 (67%)");
    // Code H makes its day without counting; shares without a base have none.
    EXPECT_EQ(Describe(summary.days[2].figures),
              "total 0, handled 0 (-%), refused 0 (-%), allowed 0 (-%), unlocked 0 (-%), "
              "ok list 0 (-%), whitelisted 0 (-%)");
    EXPECT_EQ(Describe(summary.totals),
              "total 3, handled 5 (167%), refused 1 (20%), allowed 4 (80%), unlocked -1 (-100%), "
              "ok list 3 (75%), whitelisted 2 (50%)");
}

TEST_F(Logs, SharesRoundExactHalvesToTheEvenNeighbour) {
    struct Case {
        int total;
        int handled;
        std::int64_t share;
    };
    const Case cases[] = {
        {8, 1, 12}, {200, 27, 14}, {200, 1, 0}, {200, 3, 2}, {200, 5, 2}, {3, 2, 67}, {3, 1, 33}, {8, 7, 88},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.handled) + " of " + std::to_string(c.total));
        std::string log;
        for (int i = 0; i < c.total; ++i)
            log += Line('_', "20261207 120000");
        for (int i = 0; i < c.handled; ++i)
            log += Line('N', "20261207 120001");
        const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("shares.log", log));
        ASSERT_EQ(summary.days.size(), 1u);
        EXPECT_EQ(summary.days[0].figures.handled, c.handled);
        EXPECT_EQ(summary.days[0].figures.handled_share, c.share);
    }
}

TEST_F(Logs, SummaryStampsOfShortLogsAndLinesWithoutCode) {
    struct Case {
        const char* what;
        std::string log;
        std::string start;
        std::string end;
        int total;
    };
    const Case cases[] = {
        {"one line ends where it starts", "_ 20261207 080000 x", "20261207 080000", "20261207 080000", 1},
        {"empty lines are skipped, even last ones",
         "\r\n_ 20261207 080000\r\n\r\n_ 20261207 090000\n\n\r\r\n", "20261207 080000", "20261207 090000", 2},
        {"an empty log", "", "", "", 0},
        {"short lines keep what they have", "_ 2026\r\n_ 20261207 0915", "2026", "20261207 0915", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("short.log", c.log));
        EXPECT_EQ(summary.start_stamp, c.start);
        EXPECT_EQ(summary.end_stamp, c.end);
        EXPECT_EQ(summary.totals.total, c.total);
    }
}

TEST_F(Logs, SummaryOfALogLongerThanOnePieceCountsEveryLineOnce) {
    // Lines of 19 bytes never line up with the pieces of a binary size, so pieces end mid-line.
    std::string log;
    const int lines = 150000;
    for (int i = 0; i < lines; ++i)
        log += i % 3 == 0 ? "N 20261207 101010\r\n" : "_ 20261207 101010\r\n";
    const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("big.log", log));
    ASSERT_EQ(Keys(summary), Lines{"20261207"});
    EXPECT_EQ(summary.days[0].figures.total, 100000);
    EXPECT_EQ(summary.days[0].figures.handled, 50000);
    EXPECT_EQ(summary.days[0].figures.handled_share, 50);
}

TEST_F(Logs, SummaryHoldsAtMost32767DaysAndKeepsCountingThoseItHolds) {
    std::string log;
    char line[32];
    for (int day = 0; day < 32767; ++day) {
        std::snprintf(line, sizeof line, "_ %08d 000000\r\n", day);
        log += line;
    }
    log += "_ 99999999 000000\r\n";  // one day too many
    log += "_ 00000000 000001\r\n";  // an early day counts on
    const corvane::HoldgateSummary summary = corvane::LogSummary(files_, WriteLog("days.log", log));
    const Lines keys = Keys(summary);
    ASSERT_EQ(keys.size(), 32767u);
    EXPECT_EQ(std::count(keys.begin(), keys.end(), "99999999"), 0);
    EXPECT_EQ(keys.back(), "00032766");
    EXPECT_EQ(summary.end_stamp, "00000000 000001");
    EXPECT_EQ(summary.days[0].figures.total, 2);
    EXPECT_EQ(summary.totals.total, 32768);
}

TEST_F(Logs, SummaryKeepsTheDaysKeysAsTheLogHasThem) {
    const corvane::HoldgateSummary summary =
        corvane::LogSummary(files_, WriteLog("odd.log", "_ <b>'&\"xy 12\r\n_ \\' x\r\n"));
    EXPECT_EQ(Keys(summary), (Lines{"<b>'&\"xy", "\\' x"}));
    EXPECT_EQ(summary.start_stamp, "<b>'&\"xy 12");
    EXPECT_EQ(summary.end_stamp, "\\' x");
}

TEST_F(Logs, SummaryOfAFileThatCannotBeOpenedRaises) {
    EXPECT_THROW(corvane::LogSummary(files_, Log("missing.log")), text::FileOpenError);
    EXPECT_THROW(corvane::LogSummary(files_, temp_.str() + "\\LOGS"), text::FileOpenError);
}

}  // namespace
