#include "http/response.h"

#include <gtest/gtest.h>

#include "platform/date_text.h"
#include "support/fake_clock.h"

namespace {

TEST(DateHeader, WritesDayMonthYearTimeAndZone) {
    struct Case {
        int year, month, day, hour, minute, second, offset;
        const char* expected;
    };
    const Case cases[] = {
        {2026, 12, 6, 20, 45, 12, 60, "Sun, 6 Dec 2026 20:45:12 +0100"},
        {2027, 1, 1, 0, 0, 5, 0, "Fri, 1 Jan 2027 00:00:05 +0000"},
        {2026, 7, 15, 9, 3, 59, -330, "Wed, 15 Jul 2026 09:03:59 -0530"},
        {2026, 3, 29, 23, 59, 59, 345, "Sun, 29 Mar 2026 23:59:59 +0545"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        testing_support::FakeClock clock;
        clock.SetDate(c.year, c.month, c.day, c.hour, c.minute, c.second, c.offset);
        EXPECT_EQ(platform::FormatRfc822Date(clock.Now()), c.expected);
    }
}

TEST(ResponseHead, PutsTheHandlersLinesBeforeTheFixedOnesWithTheSizeInBothForms) {
    testing_support::FakeClock clock;
    clock.SetDate(2026, 12, 6, 20, 45, 12, 60);
    EXPECT_EQ(
        http::ResponseHead(200, {"Content-type: text/html", "X-A: b"}, 42, "", clock.Now()),
        "HTTP/1.0 200\r\nContent-type: text/html\r\nX-A: b\r\nContent-size: 42\r\nContent-Length: 42\r\n"
        "Connection: close\r\nDate: Sun, 6 Dec 2026 20:45:12 +0100\r\nServer: Quellnet HTTP server\r\n\r\n");
    EXPECT_EQ(http::ResponseHead(401, {}, 0, "Mailbox http tools", clock.Now()),
              "HTTP/1.0 401\r\nContent-size: 0\r\nContent-Length: 0\r\nConnection: close\r\n"
              "Date: Sun, 6 Dec 2026 20:45:12 +0100\r\nServer: Quellnet HTTP server\r\n"
              "WWW-Authenticate: Basic realm=\"Mailbox http tools\"\r\n\r\n");
}

}  // namespace
