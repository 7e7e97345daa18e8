#include "corvane/log_files.h"

#include <gtest/gtest.h>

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

    ASSERT_EQ(context_.LogCut, 64000);
    const corvane::LogTail tail = corvane::ReadLogTail(context_, name);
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
        context_.LogCut = c.log_cut;
        const corvane::LogTail tail = corvane::ReadLogTail(context_, WriteLog("short.log", c.contents));
        EXPECT_EQ(tail.text, c.text);
        EXPECT_EQ(tail.truncated, c.truncated);
    }

    context_.LogCut = 64000;
    EXPECT_EQ(corvane::ReadLogTail(context_, "").text, "File name error for logfile");
    EXPECT_EQ(corvane::ReadLogTail(context_, Log("missing.log")).text, "No log entries found");
    EXPECT_EQ(corvane::ReadLogTail(context_, temp_.str() + "\\LOGS").text, "No log entries found");
    EXPECT_FALSE(corvane::ReadLogTail(context_, Log("missing.log")).truncated);
}

// Holdgate lines: the code, a blank, the stamp, and what Holdgate says about the connection.
std::string Line(char code, std::string_view stamp) {
    return std::string(1, code) + " " + std::string(stamp) + " 192.0.2.7 <a@example.test>\r\n";
}

TEST_F(Logs, SummaryOfOneDayGivesItsBlockAndTheTotalsExactly) {
    std::string log;
    for (const char* stamp : {"20261207 080000", "20261207 080001", "20261207 080002", "20261207 080003"})
        log += Line('_', stamp);
    log += Line('N', "20261207 080004") + Line('O', "20261207 080005") + Line('U', "20261207 080006") +
           Line('W', "20261207 080007") + Line('L', "20261207 235959");

    EXPECT_EQ(corvane::LogSummary(files_, WriteLog("hg2649.LOG", log)),
              "<H2>Log summary</H2><H4>From 2026-12-07 08:00:00 to 2026-12-07 23:59:59</H4>"
              "<DIV id=\"20261207\">\r\n"
              "<a href=\"#20261207\" Title=\"Show/hide details\" onClick=\"javascript: "
              "hdr=document.getElementById('f20261207'); if(hdr.style.display=='block') "
              "{hdr.style.display='none';} else hdr.style.display='block';return false;\">2026-12-07</a>"
              "</DIV>\r\n"
              "<DIV id=\"f20261207\" style=\"display:none; background:whitesmoke\"><ul>"
              "<li>Total connections: 4\r\n"
              "<li>Handled by Holdgate: 4 (100%)</li><ul>"
              "<li>Refused: 1 (25%)</li>"
              "<li>Allowed: 3 (75%)</li><ul>"
              "<li title=\"0% of all refused connections\">Unlocked: 0</li>"
              "<li title=\"33% of all allowed connections\">Already on OK list: 1</li>"
              "<li title=\"67% of all allowed connections\">Whitelisted: 2</li>"
              "</ul></ul></ul></DIV>\r\n"
              "<h3>TOTALS</H3>\r\n"
              "<ul>\r\n"
              "<li>Total connections: 4</li>\r\n"
              "<li>Handled by Holdgate: 4 (100%)</li><ul>"
              "<li>Refused: 1 (25%)</li>"
              "<li>Allowed: 3 (75%)</li><ul>\r\n"
              "<li title=\"0% of all refused connections\">Unlocked: 0</li>\r\n"
              "<li title=\"33% of all allowed connections\">Already on OK list: 1</li>\r\n"
              "<li title=\"67% of all allowed connections\">Whitelisted: 2</li>\r\n"
              "</ul></ul></ul>");
}

// The text between the day block's opening and its end, or between TOTALS and the end.
std::string Block(const std::string& html, const std::string& key) {
    const std::string open = key == "TOTALS" ? "<h3>TOTALS</H3>" : "<DIV id=\"f" + key + "\"";
    const auto begin = html.find(open);
    if (begin == std::string::npos) return {};
    const auto end = html.find("</ul></ul></ul>", begin);
    return html.substr(begin, end - begin);
}

TEST_F(Logs, SummaryKeepsTheDaysInTheOrderTheyFirstOccurAndTotalsFromTheSums) {
    // The later day comes first in the file. Day 8: allowed 1 of 2 (50%); day 7: 3 of 3 (100%);
    // the totals take 4 of 5 (80%), not the average of the two days.
    const std::string log = Line('_', "20261208 000001") + Line('N', "20261208 000002") +
                            Line('O', "20261208 000003") + Line('_', "20261207 100000") +
                            Line('O', "20261207 100001") + Line('O', "20261207 100001") +
                            Line('W', "20261207 100002") + Line('L', "20261207 100003") +
                            Line('H', "20261209 000000") + Line('_', "20261208 235959");
    const std::string html = corvane::LogSummary(files_, WriteLog("two.log", log));

    EXPECT_TRUE(
        html.starts_with("<H2>Log summary</H2><H4>From 2026-12-08 00:00:01 to 2026-12-08 23:59:59</H4>"));
    const auto day8 = html.find("<DIV id=\"20261208\">");
    const auto day7 = html.find("<DIV id=\"20261207\">");
    const auto day9 = html.find("<DIV id=\"20261209\">");
    const auto totals = html.find("<h3>TOTALS</H3>");
    ASSERT_NE(day8, std::string::npos);
    EXPECT_LT(day8, day7);
    EXPECT_LT(day7, day9);
    EXPECT_LT(day9, totals);

    EXPECT_NE(Block(html, "20261208")
                  .find("<li>Total connections: 2\r\n<li>Handled by Holdgate: 2 (100%)</li><ul>"
                        "<li>Refused: 1 (50%)</li><li>Allowed: 1 (50%)</li>"),
              std::string::npos);
    EXPECT_NE(Block(html, "20261207")
                  .find("<li>Handled by Holdgate: 3 (300%)</li><ul><li>Refused: 0 (0%)</li>"
                        "<li>Allowed: 3 (100%)</li><ul>"
                        "<li title=\"-% of all refused connections\">Unlocked: -1</li>"
                        "<li title=\"67% of all allowed connections\">Already on OK list: 2</li>"
                        "<li title=\"67% of all allowed connections\">Whitelisted: 2</li>"),
              std::string::npos)
        << Block(html, "20261207");
    // Code H makes its day without counting; shares without a base show "-".
    EXPECT_NE(Block(html, "20261209")
                  .find("<li>Total connections: 0\r\n<li>Handled by Holdgate: 0 (-%)</li><ul>"
                        "<li>Refused: 0 (-%)</li><li>Allowed: 0 (-%)</li><ul>"
                        "<li title=\"-% of all refused connections\">Unlocked: 0</li>"
                        "<li title=\"-% of all allowed connections\">Already on OK list: 0</li>"
                        "<li title=\"-% of all allowed connections\">Whitelisted: 0</li>"),
              std::string::npos)
        << Block(html, "20261209");
    EXPECT_NE(Block(html, "TOTALS")
                  .find("<li>Total connections: 3</li>\r\n<li>Handled by Holdgate: 5 (167%)</li><ul>"
                        "<li>Refused: 1 (20%)</li><li>Allowed: 4 (80%)</li><ul>\r\n"
                        "<li title=\"-100% of all refused connections\">Unlocked: -1</li>\r\n"
                        "<li title=\"75% of all allowed connections\">Already on OK list: 3</li>\r\n"
                        "<li title=\"50% of all allowed connections\">Whitelisted: 2</li>\r\n"),
              std::string::npos)
        << Block(html, "TOTALS");
}

TEST_F(Logs, SharesRoundExactHalvesToTheEvenNeighbour) {
    struct Case {
        int total;
        int handled;
        const char* share;
    };
    const Case cases[] = {
        {8, 1, "12"},  {200, 27, "14"}, {200, 1, "0"}, {200, 3, "2"},
        {200, 5, "2"}, {3, 2, "67"},    {3, 1, "33"},  {8, 7, "88"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.handled) + " of " + std::to_string(c.total));
        std::string log;
        for (int i = 0; i < c.total; ++i)
            log += Line('_', "20261207 120000");
        for (int i = 0; i < c.handled; ++i)
            log += Line('N', "20261207 120001");
        const std::string html = corvane::LogSummary(files_, WriteLog("shares.log", log));
        EXPECT_NE(
            Block(html, "20261207")
                .find("<li>Handled by Holdgate: " + std::to_string(c.handled) + " (" + c.share + "%)</li>"),
            std::string::npos);
    }
}

TEST_F(Logs, SummaryHeadingOfShortLogsAndLinesWithoutCode) {
    struct Case {
        const char* what;
        std::string log;
        std::string heading;
        int total;
    };
    const Case cases[] = {
        {"one line ends where it starts", "_ 20261207 080000 x",
         "From 2026-12-07 08:00:00 to 2026-12-07 08:00:00", 1},
        {"empty lines are skipped, even last ones",
         "\r\n_ 20261207 080000\r\n\r\n_ 20261207 090000\n\n\r\r\n",
         "From 2026-12-07 08:00:00 to 2026-12-07 09:00:00", 2},
        {"an empty log", "", "From  to ", 0},
        {"short lines keep what they have", "_ 2026\r\n_ 20261207 0915", "From 2026 to 2026-12-07 09:15", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string html = corvane::LogSummary(files_, WriteLog("short.log", c.log));
        EXPECT_TRUE(html.starts_with("<H2>Log summary</H2><H4>" + c.heading + "</H4>")) << html;
        EXPECT_NE(Block(html, "TOTALS").find("<li>Total connections: " + std::to_string(c.total) + "</li>"),
                  std::string::npos);
    }
}

TEST_F(Logs, SummaryOfALogLongerThanOnePieceCountsEveryLineOnce) {
    // Lines of 19 bytes never line up with the pieces of a binary size, so pieces end mid-line.
    std::string log;
    const int lines = 150000;
    for (int i = 0; i < lines; ++i)
        log += i % 3 == 0 ? "N 20261207 101010\r\n" : "_ 20261207 101010\r\n";
    const std::string html = corvane::LogSummary(files_, WriteLog("big.log", log));
    EXPECT_NE(html.find("<li>Total connections: 100000\r\n<li>Handled by Holdgate: 50000 (50%)</li>"),
              std::string::npos);
    EXPECT_EQ(html.find("<DIV id=\"f"), html.rfind("<DIV id=\"f"));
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
    const std::string html = corvane::LogSummary(files_, WriteLog("days.log", log));
    EXPECT_EQ(html.find("99999999"), std::string::npos);
    EXPECT_NE(html.find("<DIV id=\"f00032766\""), std::string::npos);
    EXPECT_NE(Block(html, "00000000").find("<li>Total connections: 2\r\n"), std::string::npos);
    EXPECT_NE(Block(html, "TOTALS").find("<li>Total connections: 32768</li>"), std::string::npos);
}

TEST_F(Logs, SummaryEscapesWhatTheLogSays) {
    const std::string html =
        corvane::LogSummary(files_, WriteLog("odd.log", "_ <b>'&\"xy 12\r\n_ \\' x\r\n"));
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("<DIV id=\"&lt;b&gt;&#39;&amp;&quot;xy\">"), std::string::npos) << html;
    // Escaped for the script's string first, then for the attribute that holds the script.
    EXPECT_NE(html.find("getElementById('f&lt;b&gt;\\&#39;\\x26&quot;xy')"), std::string::npos) << html;
    EXPECT_NE(html.find("getElementById('f\\\\\\&#39; x')"), std::string::npos) << html;
}

TEST_F(Logs, SummaryOfAFileThatCannotBeOpenedRaises) {
    EXPECT_THROW(corvane::LogSummary(files_, Log("missing.log")), text::FileOpenError);
    EXPECT_THROW(corvane::LogSummary(files_, temp_.str() + "\\LOGS"), text::FileOpenError);
}

}  // namespace
