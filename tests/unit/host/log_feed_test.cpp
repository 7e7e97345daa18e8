#include "host/log_feed.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "host/refresh_pacer.h"
#include "support/fake_clock.h"

namespace {

using Lines = std::vector<std::string>;

TEST(LogFeed, OnlyTheFirstLineSinceATakeWakesAndAnOverflowKeepsTheNewest) {
    host::LogFeed feed(3);
    EXPECT_TRUE(feed.Push("1"));
    EXPECT_FALSE(feed.Push("2"));
    auto update = feed.Take();
    EXPECT_FALSE(update.reset);
    EXPECT_EQ(update.lines, (Lines{"1", "2"}));
    EXPECT_TRUE(feed.Take().lines.empty());

    EXPECT_TRUE(feed.Push("3"));
    for (const char* line : {"4", "5", "6", "7"})
        EXPECT_FALSE(feed.Push(line));
    update = feed.Take();
    EXPECT_TRUE(update.reset);  // the window drops what it shows: all of it is older
    EXPECT_EQ(update.lines, (Lines{"5", "6", "7"}));
}

TEST(LogFeed, LinesFromManyThreadsArriveWithFewWakesAndNoneIsLost) {
    constexpr int kThreads = 4;
    constexpr int kLinesEach = 5000;
    host::LogFeed feed(kThreads * kLinesEach);
    std::atomic<int> wakes{0};
    std::atomic<bool> done{false};
    std::size_t taken = 0;
    int takes = 0;
    std::thread reader([&] {
        // The window's thread, taking whenever it was woken, as a message loop would.
        int seen_wakes = 0;
        while (!done || seen_wakes != wakes) {
            if (wakes == seen_wakes) {
                std::this_thread::yield();
                continue;
            }
            seen_wakes = wakes;
            taken += feed.Take().lines.size();
            ++takes;
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < kThreads; ++t) {
        writers.emplace_back([&] {
            for (int i = 0; i < kLinesEach; ++i) {
                if (feed.Push("line")) ++wakes;
            }
        });
    }
    for (auto& writer : writers)
        writer.join();
    done = true;
    reader.join();
    EXPECT_EQ(taken, static_cast<std::size_t>(kThreads * kLinesEach));
    EXPECT_TRUE(feed.Take().lines.empty());
    // No line wakes the window while an earlier wake still waits for its take.
    EXPECT_EQ(wakes, takes);
}

class Pacer : public ::testing::Test {
protected:
    testing_support::FakeClock clock_;
    int refreshes_ = 0;
    std::vector<int> timers_;
    host::RefreshPacer pacer_{clock_, 50, [this] { ++refreshes_; },
                              [this](int milliseconds) { timers_.push_back(milliseconds); }};
};

TEST_F(Pacer, RefreshesAtOnceThenAtMostOnceAnInterval) {
    clock_.ticks = 1000;
    pacer_.LinesWaiting();
    EXPECT_EQ(refreshes_, 1);

    clock_.ticks += 20;
    pacer_.LinesWaiting();
    EXPECT_EQ(refreshes_, 1);
    EXPECT_EQ(timers_, std::vector<int>{30});
    clock_.ticks += 10;
    pacer_.LinesWaiting();  // the running timer takes these too
    EXPECT_EQ(timers_.size(), 1u);
    clock_.ticks += 20;
    pacer_.TimerElapsed();
    EXPECT_EQ(refreshes_, 2);
    pacer_.TimerElapsed();  // a late duplicate of the timer
    EXPECT_EQ(refreshes_, 2);

    clock_.ticks += 50;
    pacer_.LinesWaiting();
    EXPECT_EQ(refreshes_, 3);
    EXPECT_EQ(timers_.size(), 1u);
}

}  // namespace
