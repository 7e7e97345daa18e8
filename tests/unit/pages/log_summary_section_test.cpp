#include "pages/log_summary_section.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

using pages_testing::Text;

// Holdgate logs in a folder of the test's own, summed up and rendered.
class LogSummarySection : public ::testing::Test {
protected:
    std::string Summary(std::string_view log) {
        const std::string name = temp_.Write("hg2649.LOG", log).string();
        return Text(pages::RenderLogSummary(corvane::LogSummary(files_, name)));
    }

    testing_support::TempDir temp_;
    platform::Files files_;
};

// Holdgate lines: the code, a blank, the stamp, and what Holdgate says about the connection.
std::string Line(char code, std::string_view stamp) {
    return std::string(1, code) + " " + std::string(stamp) + " 192.0.2.7 <a@example.test>\r\n";
}

TEST_F(LogSummarySection, OneDayGivesItsBlockAndTheTotalsExactly) {
    std::string log;
    for (const char* stamp : {"20261207 080000", "20261207 080001", "20261207 080002", "20261207 080003"})
        log += Line('_', stamp);
    log += Line('N', "20261207 080004") + Line('O', "20261207 080005") + Line('U', "20261207 080006") +
           Line('W', "20261207 080007") + Line('L', "20261207 235959");

    EXPECT_EQ(Summary(log),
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

TEST_F(LogSummarySection, DaysComeInTheOrderTheyFirstOccurAndTotalsFromTheSums) {
    // The later day comes first in the file. Day 8: allowed 1 of 2 (50%); day 7: 3 of 3 (100%);
    // the totals take 4 of 5 (80%), not the average of the two days.
    const std::string log = Line('_', "20261208 000001") + Line('N', "20261208 000002") +
                            Line('O', "20261208 000003") + Line('_', "20261207 100000") +
                            Line('O', "20261207 100001") + Line('O', "20261207 100001") +
                            Line('W', "20261207 100002") + Line('L', "20261207 100003") +
                            Line('H', "20261209 000000") + Line('_', "20261208 235959");
    const std::string html = Summary(log);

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

TEST_F(LogSummarySection, HeadingOfShortLogsAndLinesWithoutCode) {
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
        const std::string html = Summary(c.log);
        EXPECT_TRUE(html.starts_with("<H2>Log summary</H2><H4>" + c.heading + "</H4>")) << html;
        EXPECT_NE(Block(html, "TOTALS").find("<li>Total connections: " + std::to_string(c.total) + "</li>"),
                  std::string::npos);
    }
}

TEST_F(LogSummarySection, EscapesWhatTheLogSays) {
    const std::string html = Summary("_ <b>'&\"xy 12\r\n_ \\' x\r\n");
    EXPECT_EQ(html.find("<b>"), std::string::npos);
    EXPECT_NE(html.find("<DIV id=\"&lt;b&gt;&#39;&amp;&quot;xy\">"), std::string::npos) << html;
    // Escaped for the script's string first, then for the attribute that holds the script.
    EXPECT_NE(html.find("getElementById('f&lt;b&gt;\\&#39;\\x26&quot;xy')"), std::string::npos) << html;
    EXPECT_NE(html.find("getElementById('f\\\\\\&#39; x')"), std::string::npos) << html;
}

}  // namespace
