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
