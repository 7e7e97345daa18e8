#include "platform/stop_signals.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>

namespace {

// Runs in a child process of its own (a death test), where no other thread can take the signal.
void StopOnSignal(int signal_number) {
    std::mutex mutex;
    std::condition_variable stopped;
    bool called = false;
    {
        const platform::StopSignals signals([&] {
            const std::lock_guard lock(mutex);
            called = true;
            stopped.notify_all();
        });
        kill(getpid(), signal_number);
        std::unique_lock lock(mutex);
        stopped.wait_for(lock, std::chrono::seconds(10), [&] { return called; });
    }
    std::exit(called ? 0 : 1);
}

TEST(StopSignalsDeathTest, RunTheCallbackAndEndCleanly) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const int signal_number : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal_number);
        EXPECT_EXIT(StopOnSignal(signal_number), testing::ExitedWithCode(0), "");
    }
}

}  // namespace
#endif
