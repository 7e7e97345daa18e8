#include "pages/log_stamps.h"

#include <gtest/gtest.h>

namespace {

TEST(LogStamps, AStampIsWrittenOutAndAnythingElseShownAsItIs) {
    struct Case {
        const char* line;
        const char* shown;
    };
    const Case cases[] = {
        {"20270104 104345 SMTP session from 10.0.0.5", "2027-01-04 10:43:45 SMTP session from 10.0.0.5"},
        {"20270104 104345", "2027-01-04 10:43:45"},
        {"N 20261207 080004 refused", "N 2026-12-07 08:00:04 refused"},
        {"20271304 104345 month 13", "20271304 104345 month 13"},
        {"20270100 104345 day 0", "20270100 104345 day 0"},
        {"20270104 244345 hour 24", "20270104 244345 hour 24"},
        {"2027010 104345 short date", "2027010 104345 short date"},
        {"20270104-104345", "20270104-104345"},
        {"20270104 1043451 seven digits", "20270104 1043451 seven digits"},
        {"2027O104 104345 a letter", "2027O104 104345 a letter"},
        {"NN 20270104 104345", "NN 20270104 104345"},
        {"  continued line", "  continued line"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(pages::ShownLogLine(c.line), c.shown);
    }
}

TEST(LogStamps, EveryLineOfATextKeepsItsLineEnd) {
    EXPECT_EQ(pages::ShownLogLines("20270104 104345 b\r\nbroken 2027\r\n20270104 104344 a\n20270104 1043"),
              "2027-01-04 10:43:45 b\r\nbroken 2027\r\n2027-01-04 10:43:44 a\n20270104 1043");
    EXPECT_EQ(pages::ShownLogLines(""), "");
}

}  // namespace
