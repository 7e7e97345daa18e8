#include "corvane/mailbox_settings_files.h"

#include <gtest/gtest.h>

namespace {

TEST(AutoreplyRule, TheTokenFlagLooksOnlyAtTheFirstTilde) {
    struct Case {
        const char* text;
        bool tokens;
    };
    const Case cases[] = {
        {"Back on ~D.", true}, {"~N", true},         {"~Y~", true}, {"~1 then ~N", false}, {"~n", false},
        {"no tokens", false},  {"ends in ~", false}, {"~A", false}, {"~~N", false},        {"", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(corvane::ReplyTokenFlag(c.text), c.tokens);
    }
    EXPECT_EQ(corvane::AutoreplyRuleLine("20240301", "20240315", "Away."),
              "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n");
    EXPECT_EQ(corvane::AutoreplyRuleLine("20240301", "20240315", "Away, ~N."),
              "4, 20240301, 20240315, 0000, 2400, AR.TXT, 1\r\n");
}

TEST(AutoreplyRule, DatesComeFromTheFirstLongRuleLine) {
    struct Case {
        const char* file;
        const char* start;
        const char* end;
    };
    const Case cases[] = {
        {"4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n", "20240301", "20240315"},
        {"# comment\r\n4,x\r\n  4, 20240301, 20240315, 0000, 2400, AR.TXT, 1  \r\n"
         "4, 20250101, 20250102, 0000, 2400, AR.TXT\r\n",
         "20240301", "20240315"},
        {"4,   202403011234 ,20240315, 0000, 2400, AR.TXT", "2024030112", "20240315"},
        {"3, 20240301, 20240315, 0000, 2400, AR.TXT", "", ""},
        {"4, 1, 2, 3", "", ""},  // too short for a rule
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const corvane::AutoreplyDates dates = corvane::ReadAutoreplyDates(c.file);
        EXPECT_EQ(dates.start, c.start);
        EXPECT_EQ(dates.end, c.end);
    }
}

TEST(AutoreplyRule, DatesAreEmptyOrDaysOfTheGregorianCalendar) {
    struct Case {
        const char* date;
        bool valid;
    };
    const Case cases[] = {
        {"", true},          {"20240301", true},   {"20240229", true},  {"20000229", true},
        {"19000229", false}, {"20230229", false},  {"20240230", false}, {"20240431", false},
        {"20241231", true},  {"20241301", false},  {"20240001", false}, {"20240100", false},
        {"2024031", false},  {"202403011", false}, {"2024O301", false}, {"-2024030", false},
        {"2024 301", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.date);
        EXPECT_EQ(corvane::IsValidArDate(c.date), c.valid);
    }
}

TEST(ForwardFile, ReadsTheForwardLinesAndTheFirstDeliverAlsoLine) {
    const corvane::ForwardSettings read = corvane::ReadForwardFile(
        "Forward-To : a@example.test\r\n forward-to: ignored\r\n  Forward-To  :  b@example.test  \r\n"
        "Deliver-Also: N\r\ndeliver-also : n \r\nDELIVER-ALSO : Y\r\nForward-To:c:d\n");
    EXPECT_EQ(read.addresses, (std::vector<std::string>{"a@example.test", "b@example.test", "c:d"}));
    // "Deliver-Also" without the space before the colon is not the flag's line.
    EXPECT_FALSE(read.delete_after);
    EXPECT_TRUE(corvane::ReadForwardFile("Deliver-Also : N\r\n").delete_after);

    EXPECT_EQ(corvane::ForwardFileText({{"a@x", "b@x"}, true}),
              "Forward-To : a@x\r\nForward-To : b@x\r\nDeliver-Also : N\r\n");
    const corvane::ForwardSettings back =
        corvane::ReadForwardFile(corvane::ForwardFileText({{"a@x"}, false}));
    EXPECT_EQ(back.addresses, (std::vector<std::string>{"a@x"}));
    EXPECT_FALSE(back.delete_after);
}

}  // namespace
