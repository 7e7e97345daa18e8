#include "http/worker_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <thread>

namespace {

using namespace std::chrono_literals;

void WaitUntil(const std::function<bool()>& condition) {
    for (int i = 0; i < 500 && !condition(); ++i)
        std::this_thread::sleep_for(10ms);
}

TEST(WorkerPool, GivesEveryBusyJobAThreadOfItsOwn) {
    auto pool = http::WorkerPool::Create();
    // Each job waits for all the others: only a thread per job lets them all finish.
    constexpr int kJobs = 20;
    std::latch all_running(kJobs);
    std::atomic<int> done{0};
    for (int i = 0; i < kJobs; ++i) {
        ASSERT_TRUE(pool->Run([&] {
            all_running.arrive_and_wait();
            ++done;
        }));
    }
    WaitUntil([&] { return done == kJobs; });
    EXPECT_EQ(done, kJobs);
    EXPECT_EQ(pool->ThreadCount(), kJobs);
    pool->Retire();
    WaitUntil([&] { return pool->ThreadCount() == 0; });
}

TEST(WorkerPool, ReusesIdleThreadsAndLetsThemGoAfterTheIdleTime) {
    auto pool = http::WorkerPool::Create(200ms);
    std::atomic<int> done{0};
    for (int i = 0; i < 50; ++i) {
        ASSERT_TRUE(pool->Run([&] { ++done; }));
        WaitUntil([&] { return done == i + 1 && pool->IdleCount() == 1; });
    }
    EXPECT_EQ(done, 50);
    EXPECT_EQ(pool->ThreadCount(), 1);
    WaitUntil([&] { return pool->ThreadCount() == 0; });
    EXPECT_EQ(pool->ThreadCount(), 0);
}

}  // namespace
