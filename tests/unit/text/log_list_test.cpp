#include "text/log_list.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

TEST(LogList, KeepsTheNewestFiftyLines) {
    text::LogList list;
    for (int i = 1; i <= 51; ++i)
        list.Append("line " + std::to_string(i));
    const auto lines = list.Lines();
    ASSERT_EQ(lines.size(), 50u);
    EXPECT_EQ(lines.front(), "line 2");
    EXPECT_EQ(lines.back(), "line 51");
    EXPECT_EQ(list.ItemIndex(), 49);
}

// A parameter or a reply that holds a line end must not write a line of its own.
TEST(LogList, ControlCharactersOfALineAreKeptAsPercentCodes) {
    text::LogList list;
    std::vector<std::string> seen;
    list.SetSink([&](std::string_view line) { seen.emplace_back(line); });
    struct Case {
        std::string appended;
        std::string kept;
    };
    const Case cases[] = {
        {"  Parameters: account=x%0A[session] forged ", "  Parameters: account=x%0A[session] forged "},
        {"  Parameters: account=x\n[session] login failed: peer=10.9.9.9 user=\"Admin\" ",
         "  Parameters: account=x%0A[session] login failed: peer=10.9.9.9 user=\"Admin\" "},
        {"a\r\nb\tc\x1B[2Jd\x7F", "a%0D%0Ab%09c%1B[2Jd%7F"},
        {std::string("nul\0end", 7), "nul%00end"},
        {"caf\xE9 100%", "caf\xE9 100%"},  // a letter of the code page and a percent sign stay
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kept);
        list.Append(c.appended);
        EXPECT_EQ(list.Lines().back(), c.kept);
        EXPECT_EQ(seen.back(), c.kept);
    }
}

TEST(LogList, DropsLinesWhileDisabled) {
    text::LogList list;
    std::vector<std::string> seen;
    list.SetSink([&](std::string_view line) { seen.emplace_back(line); });
    list.SetEnabled(false);
    list.Append("hidden");
    list.SetEnabled(true);
    list.Append("shown");
    EXPECT_EQ(list.Lines(), std::vector<std::string>{"shown"});
    EXPECT_EQ(seen, std::vector<std::string>{"shown"});
}

TEST(LogList, AppendsFromManyThreadsReachTheSinkInListOrder) {
    text::LogList list(1000);
    std::vector<std::string> seen;
    list.SetSink([&](std::string_view line) { seen.emplace_back(line); });
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([&list, t] {
            for (int i = 0; i < 100; ++i)
                list.Append(std::to_string(t) + ":" + std::to_string(i));
        });
    }
    for (auto& thread : threads)
        thread.join();
    EXPECT_EQ(seen, list.Lines());
    EXPECT_EQ(seen.size(), 800u);
}

}  // namespace
