// The demo's logs, as tools/prepare-demo-logs.sh writes them at awkward moments, read through the
// server's own log naming, viewer and search: every module the demo installation names has a
// current log with lines of today, a search of the longest span meets no missing file, and a
// trace finds the queue's messages and a mailbox owner in the logs.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "corvane/corvane_context.h"
#include "corvane/log_file_names.h"
#include "corvane/log_files.h"
#include "corvane/log_search.h"
#include "corvane/settings_reader.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

// The modules of every match of a search, with how many lines each gave.
std::map<std::string, int> MatchesByModule(const corvane::LogSearchResult& result) {
    std::map<std::string, int> modules;
    for (const auto& match : result.matches)
        ++modules[result.files[match.file].module];
    return modules;
}

TEST(DemoLogs, EveryModuleHasTodaysLinesAndSearchesAndTracesFindThemAtAnyMoment) {
    struct Moment {
        const char* what;
        const char* text;  // as the script takes it
        int year, month, day, hour, minute, second;
    };
    const Moment moments[] = {
        {"an ordinary afternoon", "2026-12-07 15:20:00", 2026, 12, 7, 15, 20, 0},
        {"just after midnight on a Monday, the first of a month after a short one", "2027-03-01 00:00:30",
         2027, 3, 1, 0, 0, 30},
        {"New Year's Day, still in the last ISO week of the year before", "2027-01-01 00:05:00", 2027, 1, 1,
         0, 5, 0},
        {"the last second of a year", "2026-12-31 23:59:59", 2026, 12, 31, 23, 59, 59},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.what);
        testing_support::TempDir temp;
        const std::filesystem::path folder = temp.path() / "corvane";
        std::filesystem::copy(testing_support::SourcePath("demo"), folder,
                              std::filesystem::copy_options::recursive);
        const std::string command = "TZ=UTC0 DEMO_LOGS_NOW='" + std::string(m.text) + "' '" +
                                    testing_support::SourcePath("tools/prepare-demo-logs.sh") + "' '" +
                                    folder.string() + "'";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;

        testing_support::TestMachine machine;
        machine.clock.SetDate(m.year, m.month, m.day, m.hour, m.minute, m.second);
        text::LogList session;
        corvane::CorvaneContext context{machine.machine(), session};
        context.UpdateSettings([&](corvane::CorvaneSettings& s) { s.CorvaneDir = folder.string() + "\\"; });
        corvane::ReadCorvaneSettings(context);
        const corvane::CorvaneSettings settings = *context.Settings();
        const platform::LocalTime now = machine.clock.Now();
        char today[16];
        std::snprintf(today, sizeof today, "%04d%02d%02d ", m.year, m.month, m.day);

        std::vector<std::string> named;
        for (const std::string_view key : corvane::LogModuleKeys()) {
            if (corvane::LogFileNameFor(settings, key, 0, now).empty()) continue;
            named.emplace_back(key);
            SCOPED_TRACE(std::string(key));
            const corvane::LogFileChoice choice = corvane::FindLogFile(context, settings, key);
            ASSERT_EQ(choice.result, corvane::LogFileSearch::kFound) << choice.name;
            EXPECT_EQ(choice.name, corvane::LogFileNameFor(settings, key, 0, now))
                << "the current period's file, not the previous one's";
            EXPECT_NE(corvane::ReadLogTail(context, choice.name, corvane::kDefaultLogCut).text.find(today),
                      std::string::npos)
                << "a line of today";
        }
        // Junkward and Scanmoat are not installed in the demo; the others are.
        EXPECT_EQ(named, (std::vector<std::string>{"core", "smtps", "smtpe", "smtpc", "pop3", "imap",
                                                   "maiser", "holdgate"}));

        const std::size_t unbounded = 64 << 20;
        const corvane::LogSearchResult month = corvane::SearchLogs(
            machine.files, settings, now, {"demo.corvane.test", "", corvane::kMaxLogSearchDays}, unbounded);
        for (const auto& file : month.files)
            EXPECT_NE(file.status, corvane::LogFileStatus::kNotFound) << file.name;
        EXPECT_EQ(MatchesByModule(month).size(), named.size());

        // A week, as the queue's trace links read.
        const corvane::LogSearchResult alice =
            corvane::SearchLogs(machine.files, settings, now, {"alice@demo.corvane.test", "", 7}, unbounded);
        EXPECT_EQ(MatchesByModule(alice).size(), named.size()) << "alice is in every module's week";
        for (const char* id : {"D0000101", "D0000102", "D0000103"}) {
            EXPECT_FALSE(
                corvane::SearchLogs(machine.files, settings, now, {id, "", 7}, unbounded).matches.empty())
                << id << " is retried in the week's logs";
        }
    }
}

}  // namespace
