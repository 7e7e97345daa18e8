#include "corvane/log_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "corvane/log_line_matcher.h"
#include "corvane_folder.h"

namespace {

struct Found {
    std::string line;
    bool cut = false;
    bool operator==(const Found&) const = default;
};

std::vector<Found> MatchInPieces(std::string_view log, std::string_view text, std::size_t keep,
                                 std::size_t piece) {
    std::vector<Found> found;
    corvane::LogLineMatcher matcher(text, keep, [&](std::string_view line, bool cut) {
        found.push_back({std::string(line), cut});
    });
    for (std::size_t at = 0; at < log.size(); at += piece)
        matcher.Feed(log.substr(at, piece));
    matcher.Finish();
    return found;
}

TEST(LogLineMatcher, FindsTheSameLinesWhereverThePiecesEnd) {
    const std::string long_line = std::string(300, 'x') + "Needle" + std::string(50, 'y');
    struct Case {
        const char* what;
        std::string log;
        const char* text;
        std::size_t keep;
        std::vector<Found> found;
    };
    const Case cases[] = {
        {"CR LF and LF, any letter case", "a Foo\r\nb\nc fOO x\r\nd\n", "foo", 100, {{"a Foo"}, {"c fOO x"}}},
        {"no match", "alpha\r\nbeta\r\n", "gamma", 100, {}},
        {"the last line has no line break", "one\r\ntwo match", "MATCH", 100, {{"two match"}}},
        {"a match at the very start and end", "match\r\nxx\r\nmatch", "match", 100, {{"match"}, {"match"}}},
        {"overlapping starts", "aaab\r\naab\r\nab\r\n", "aab", 100, {{"aaab"}, {"aab"}}},
        {"one match per line, however many", "x x x\r\n", "x", 100, {{"x x x"}}},
        {"only ASCII letters fold",
         "\xC4\x62\x63\r\n\xE4\x62\x63\r\n",
         "\xE4\x42\x43",
         100,
         {{"\xE4\x62\x63"}}},
        {"a line longer than is kept is cut",
         long_line + "\r\nneedle\r\n",
         "needle",
         10,
         {{std::string(10, 'x'), true}, {"needle"}}},
        {"a line of exactly the kept length is whole", "0123456789\r\n", "5", 10, {{"0123456789"}}},
        {"empty lines", "\r\n\r\n\n", "x", 100, {}},
    };
    for (const auto& c : cases) {
        for (std::size_t piece = 1; piece <= c.log.size(); ++piece) {
            SCOPED_TRACE(std::string(c.what) + ", pieces of " + std::to_string(piece));
            EXPECT_EQ(MatchInPieces(c.log, c.text, c.keep, piece), c.found);
        }
    }
}

// A Corvane folder with daily, monthly and weekly logs, on 7 December 2026 (ISO week 50).
class LogSearch : public corvane_testing::CorvaneFolder {
protected:
    LogSearch() {
        clock_.SetDate(2026, 12, 7);
        temp_.MakeFolder("LOGS");
        settings_.Logs.core = Log("CORV~Y~M.LOG");
        settings_.Logs.smtp_server = Log("SMTP~Y~M~D.LOG");
        settings_.Logs.holdgate = Log("hg~Y~W.LOG");
    }

    std::string Log(std::string_view name) const { return temp_.str() + "\\LOGS\\" + std::string(name); }
    void WriteLog(std::string_view name, std::string_view contents) const {
        temp_.Write("LOGS/" + std::string(name), contents);
    }

    corvane::LogSearchResult Search(std::string_view text, std::string_view module, int days,
                                    std::size_t log_cut = 64000) const {
        return corvane::SearchLogs(files_, settings_, clock_.Now(),
                                   {std::string(text), std::string(module), days}, log_cut);
    }

    // Each match as "file: line", the file by its name in LOGS.
    static std::vector<std::string> Shown(const corvane::LogSearchResult& result) {
        std::vector<std::string> shown;
        for (const auto& match : result.matches) {
            const std::string& name = result.files[match.file].name;
            shown.push_back(name.substr(name.rfind('\\') + 1) + ": " + match.line);
        }
        return shown;
    }
};

TEST_F(LogSearch, ReadsEachFileOfTheSpanOnceNewestFirstAndTellsWhichAreMissing) {
    WriteLog("SMTP261207.LOG", "20261207 080000 from a@x\r\n20261207 090000 from a@x again\r\n");
    WriteLog("SMTP261205.LOG", "20261205 100000 FROM A@X\r\n20261205 110000 other\r\n");
    WriteLog("CORV2612.LOG", "20261201 070000 a@x delivered\r\n");
    WriteLog("CORV2611.LOG", "20261130 070000 a@x in November\r\n");

    const corvane::LogSearchResult three_days = Search("a@x", "smtps", 3);
    EXPECT_EQ(Shown(three_days), (std::vector<std::string>{"SMTP261207.LOG: 20261207 090000 from a@x again",
                                                           "SMTP261207.LOG: 20261207 080000 from a@x",
                                                           "SMTP261205.LOG: 20261205 100000 FROM A@X"}));
    ASSERT_EQ(three_days.files.size(), 3u);
    EXPECT_EQ(three_days.files[1].name, Log("SMTP261206.LOG"));
    EXPECT_EQ(three_days.files[1].status, corvane::LogFileStatus::kNotFound);
    EXPECT_EQ(three_days.files[2].date.day, 5);
    EXPECT_FALSE(three_days.truncated);

    // Every module: a month's file stands once for all its days, with the newest of them.
    const corvane::LogSearchResult all = Search("A@X", "", 8);
    // Newest first by the lines' stamps, though the month's file is read before the days' files.
    EXPECT_EQ(Shown(all), (std::vector<std::string>{"SMTP261207.LOG: 20261207 090000 from a@x again",
                                                    "SMTP261207.LOG: 20261207 080000 from a@x",
                                                    "SMTP261205.LOG: 20261205 100000 FROM A@X",
                                                    "CORV2612.LOG: 20261201 070000 a@x delivered",
                                                    "CORV2611.LOG: 20261130 070000 a@x in November"}));
    std::vector<std::string> names;
    for (const auto& file : all.files)
        names.push_back(file.name.substr(file.name.rfind('\\') + 1));
    EXPECT_EQ(names, (std::vector<std::string>{"CORV2612.LOG", "SMTP261207.LOG", "hg2649.LOG",
                                               "SMTP261206.LOG", "hg2648.LOG", "SMTP261205.LOG",
                                               "SMTP261204.LOG", "SMTP261203.LOG", "SMTP261202.LOG",
                                               "SMTP261201.LOG", "CORV2611.LOG", "SMTP261130.LOG"}));

    // Of a month's file only the span's days count; a line without a stamp is kept, at the start
    // of the newest day the file has in the span.
    WriteLog("CORV2612.LOG", "20261201 070000 a@x delivered\r\nno stamp a@x\r\n20261206 235959 a@x late\r\n");
    EXPECT_EQ(
        Shown(Search("a@x", "core", 2)),
        (std::vector<std::string>{"CORV2612.LOG: no stamp a@x", "CORV2612.LOG: 20261206 235959 a@x late"}));
    WriteLog("CORV2612.LOG", "20261201 070000 a@x delivered\r\n");

    corvane::LogSearchResult trace = all;
    corvane::PutInTimeOrder(trace);
    EXPECT_EQ(Shown(trace), (std::vector<std::string>{"CORV2611.LOG: 20261130 070000 a@x in November",
                                                      "CORV2612.LOG: 20261201 070000 a@x delivered",
                                                      "SMTP261205.LOG: 20261205 100000 FROM A@X",
                                                      "SMTP261207.LOG: 20261207 080000 from a@x",
                                                      "SMTP261207.LOG: 20261207 090000 from a@x again"}));
}

TEST_F(LogSearch, KeepsTheNewestMatchesWithinLogCutAndLeavesOlderFilesUnread) {
    std::string today;
    for (int i = 10; i < 100; ++i)
        today += "20261207 " + std::to_string(100000 + i) + " hit " + std::to_string(i) + "\r\n";
    WriteLog("SMTP261207.LOG", today);
    WriteLog("SMTP261206.LOG", "20261206 100000 hit yesterday\r\n");

    // 90 lines of 22 bytes: 100 bytes hold the newest four.
    const corvane::LogSearchResult cut = Search("hit", "smtps", 2, 100);
    EXPECT_EQ(Shown(cut),
              (std::vector<std::string>{
                  "SMTP261207.LOG: 20261207 100099 hit 99", "SMTP261207.LOG: 20261207 100098 hit 98",
                  "SMTP261207.LOG: 20261207 100097 hit 97", "SMTP261207.LOG: 20261207 100096 hit 96"}));
    EXPECT_TRUE(cut.truncated);
    EXPECT_EQ(cut.files.size(), 1u);

    // Exactly full: the older day's file cannot be shown and is left unread.
    const corvane::LogSearchResult full = Search("hit", "smtps", 2, 22 * 90);
    EXPECT_EQ(full.matches.size(), 90u);
    EXPECT_TRUE(full.truncated);
    EXPECT_EQ(full.files.size(), 1u);

    const corvane::LogSearchResult roomy = Search("hit", "smtps", 2, 22 * 90 + 29);
    EXPECT_EQ(roomy.matches.size(), 91u);
    EXPECT_FALSE(roomy.truncated);

    // A single line longer than the bound is shown cut to it.
    const corvane::LogSearchResult tiny = Search("hit 5", "smtps", 1, 10);
    EXPECT_EQ(Shown(tiny), (std::vector<std::string>{"SMTP261207.LOG: 20261207 1"}));
    EXPECT_TRUE(tiny.truncated);
}

TEST_F(LogSearch, AQueryOutOfRangeReadsNothing) {
    WriteLog("SMTP261207.LOG", "x\r\n");
    struct Case {
        const char* what;
        const char* text;
        const char* module;
        int days;
    };
    const Case cases[] = {
        {"empty text", "", "smtps", 1},      {"a text of only a line break", "\r\nx", "smtps", 1},
        {"unknown module", "x", "SMTPS", 1}, {"no days", "x", "smtps", 0},
        {"too many days", "x", "smtps", 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const corvane::LogSearchResult result = Search(c.text, c.module, c.days);
        EXPECT_TRUE(result.files.empty());
        EXPECT_TRUE(result.matches.empty());
    }
    EXPECT_EQ(Search("x\r\nignored", "smtps", 31).matches.size(), 1u);
}

}  // namespace
