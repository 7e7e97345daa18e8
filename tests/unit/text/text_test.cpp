#include "text/text.h"

#include <gtest/gtest.h>

namespace {

TEST(Trim, RemovesEveryCharacterUpToBlankFromBothEnds) {
    EXPECT_EQ(text::Trim(" \t\r\n a b \x01\x1f"), "a b");
    EXPECT_EQ(text::Trim("   "), "");
    EXPECT_EQ(text::TrimLeftView("  x "), "x ");
    EXPECT_EQ(text::TrimRightView("  x "), "  x");
}

TEST(Case, ComparesAsciiWithoutRegardToCase) {
    EXPECT_TRUE(text::EqualsIgnoreCase("Content-Length", "CONTENT-length"));
    EXPECT_FALSE(text::EqualsIgnoreCase("abc", "abd"));
    EXPECT_TRUE(text::StartsWithIgnoreCase("content-length: 5", "CONTENT-LENGTH:"));
    EXPECT_EQ(text::FindIgnoreCase("xxCorvaneS.dll", "CORVANES"), 2u);
    EXPECT_EQ(text::ToUpper("a\xe9z"), "A\xe9Z");
}

TEST(SplitLines, AcceptsEveryLineEnd) {
    EXPECT_EQ(text::SplitLines("a\r\nb\nc\rd"), (std::vector<std::string>{"a", "b", "c", "d"}));
    EXPECT_EQ(text::SplitLines("a\r\n\r\nb\r\n"), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_TRUE(text::SplitLines("").empty());
    // Appended, every line ends in CR LF, whatever ended it.
    // Runs of lines already ended by CR LF, broken by lone ones at the start, inside and at the end.
    for (const char* s : {"a\r\nb\nc\rd", "a\r\n\r\nb\r\n", "", "\n\r", "x\r", "a\r\nb\r\nc", "\r\r\n\n",
                          "a\rb\r\nc\n\r\nd\r", "\r\n", "\n\n", "a\r\rb\r\r\n"}) {
        SCOPED_TRACE(::testing::PrintToString(s));
        std::string joined;
        for (const auto& line : text::SplitLines(s))
            joined += line + "\r\n";
        std::string appended = "head\r\n";
        text::AppendCrLfLines(appended, s);
        EXPECT_EQ(appended, "head\r\n" + joined);
    }
}

TEST(ParseInt32, AcceptsOnlyWholeDecimalNumbers) {
    struct Case {
        const char* input;
        std::optional<std::int32_t> expected;
    };
    const Case cases[] = {
        {"42", 42},
        {"  42", 42},
        {"+7", 7},
        {"-3", -3},
        {"0", 0},
        {"2147483647", 2147483647},
        {"2147483648", std::nullopt},
        {"42 ", std::nullopt},
        {"4a", std::nullopt},
        {"", std::nullopt},
        {"  ", std::nullopt},
        {"0x10", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(text::ParseInt32(c.input), c.expected);
    }
}

TEST(ReplaceAll, ReplacesWithOrWithoutCase) {
    EXPECT_EQ(text::ReplaceAll("~y~Y", "~Y", "26", true), "2626");
    EXPECT_EQ(text::ReplaceAll("~y~Y", "~Y", "26"), "~y26");
    EXPECT_EQ(text::ReplaceAll("aaa", "aa", "b"), "ba");
}

}  // namespace
