#include "pages/trace_summary.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Trace lines as the search gives them, each stamped from its own "YYYYMMDD HHMMSS".
std::vector<corvane::LogSearchMatch> Lines(const std::vector<std::string>& lines) {
    std::vector<corvane::LogSearchMatch> matches;
    for (const std::string& line : lines)
        matches.push_back({0, line, line.size() >= 15 ? line.substr(0, 8) + line.substr(9, 6) : ""});
    return matches;
}

TEST(TraceSummary, SaysHowTheDeliveryStandsAsTheLinesTellIt) {
    struct Case {
        const char* what;
        const char* traced;
        std::vector<std::string> lines;
        const char* summary;
    };
    const Case cases[] = {
        {"waiting for retry",
         "D0000101",
         {"20270104 030000 D0000101 from <alice@demo.test> to <bob@example.org>",
          "20270104 030000 D0000101 connected to mx.example.org [192.0.2.17]",
          "20270104 030001 D0000101 451 4.7.1 greylisted, try again later",
          "20270104 070000 d0000101 connected to mx.example.org [192.0.2.17]",
          "20270104 070001 D0000101 451 4.7.1 greylisted, try again later",
          "20270104 104300 D0000101 connected to mx2.example.net [192.0.2.18]",
          "20270104 104301 D0000101 Error: 452 4.3.1 insufficient system storage"},
         "Waiting for retry: 3 attempts, last refused by mx2.example.net with 452 at 2027-01-04 10:43."},
        {"delivered after a refusal",
         "D00000A1",
         {"20270104 090000 D00000A1 connected to relay.example.com [198.51.100.23]",
          "20270104 090001 D00000A1 451 try later",
          "20270104 100000 D00000A1 connected to relay.example.com [198.51.100.23]",
          "20270104 100001 D00000A1 250 2.0.0 queued by the relay"},
         "Delivered to relay.example.com with 250 at 2027-01-04 10:00."},
        {"refused for good",
         "D00000B2",
         {"20270103 220000 D00000B2 connected to mx.example.net [192.0.2.5]",
          "20270103 220001 D00000B2 Error: 550 5.1.1 recipient unknown, returned to sender"},
         "Refused for good: 1 attempt, last refused by mx.example.net with 550 at 2027-01-03 22:00."},
        {"a reply with no connection logged before it",
         "D00000B3",
         {"20270103 220001 D00000B3 421 closing"},
         "Waiting for retry: 0 attempts, last refused with 421 at 2027-01-03 22:00."},
        {"local delivery postponed",
         "D0000103",
         {"20270104 033000 Local delivery of D0000103 to alice@demo.test postponed: mailbox in use",
          "20270104 093000 Local delivery of D0000103 to alice@demo.test postponed: mailbox in use"},
         "Waiting for retry: local delivery postponed 2 times, last at 2027-01-04 09:30."},
        {"lines that tell no outcome",
         "alice@demo.test",
         {"20270104 080000 [192.0.2.17] RCPT TO:<alice@demo.test>",
          "20270104 080001 D0000101 from <alice@demo.test> to <bob@example.org>"},
         "No line below says how its delivery went."},
        {"a reply code of another message in the line",
         "D1",
         {"20270104 080001 D2 250 ok D1"},
         "No line below says how its delivery went."},
        {"nothing found", "D0000999", {}, "No log line names \"D0000999\"."},
        {"a hostile host name",
         "D1",
         {"20270104 080000 D1 connected to <b>mx</b> [1.2.3.4]", "20270104 080001 D1 451 later"},
         "Waiting for retry: 1 attempt, last refused by &lt;b&gt;mx&lt;/b&gt; with 451 at 2027-01-04 08:00."},
        {"a hostile traced text", "<b>", {}, "No log line names \"&lt;b&gt;\"."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<corvane::LogSearchMatch> lines = Lines(c.lines);
        EXPECT_EQ(pages::TraceSummary(c.traced, lines).str(),
                  std::string("<p class=\"trace-summary\"><strong>") + c.summary + "</strong></p>");
    }
}

}  // namespace
