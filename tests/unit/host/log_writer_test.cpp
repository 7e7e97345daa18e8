#include "host/log_writer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using Lines = std::vector<std::string>;

// A stream that takes nothing until it is let go, as a terminal whose output is paused; then it
// keeps what it is given, one line per entry.
class StalledStream {
public:
    host::LogWriter::Write Write() {
        return [this](std::string_view bytes) {
            std::unique_lock lock(mutex_);
            ++writes_started_;
            changed_.notify_all();
            changed_.wait(lock, [this] { return open_; });
            for (std::size_t start = 0; start < bytes.size();) {
                const std::size_t end = bytes.find('\n', start);
                lines_.emplace_back(bytes.substr(start, end - start));
                start = end + 1;
            }
            return !gone_;
        };
    }
    void Open() {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        changed_.notify_all();
    }
    // Waits until the writer is inside a write, which holds it there.
    void WaitForAWrite() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return writes_started_ > 0; });
    }
    void GoAway() {
        std::lock_guard lock(mutex_);
        gone_ = true;
    }
    Lines lines() {
        std::lock_guard lock(mutex_);
        return lines_;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool open_ = false;
    bool gone_ = false;
    int writes_started_ = 0;
    Lines lines_;
};

// Room for a few lines: the first goes into the write that hangs, the next fill the queue.
constexpr std::size_t kRoom = 3 * (8 + 32);

TEST(LogWriter, AStalledStreamHoldsUpNoPushAndWhatFoundNoRoomIsCountedWhereItWas) {
    StalledStream stream;
    host::LogWriter writer(stream.Write(), kRoom);
    writer.Push("line 0");
    stream.WaitForAWrite();
    const auto started = std::chrono::steady_clock::now();
    for (int i = 1; i <= 10; ++i)
        writer.Push("line " + std::to_string(i));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(1)) << "nothing waited";
    EXPECT_FALSE(writer.Flush(50));

    stream.Open();
    EXPECT_TRUE(writer.Flush(5000));
    // Line 0 was being written; 1 to 3 found room; 4 to 10 did not, and their count goes out
    // before the next line that finds room.
    writer.Push("line 11");
    EXPECT_TRUE(writer.Flush(5000));
    EXPECT_EQ(stream.lines(),
              (Lines{"line 0", "line 1", "line 2", "line 3", "7 log lines dropped", "line 11"}));
}

TEST(LogWriter, LinesDroppedAtTheEndAreCountedWhenItEnds) {
    StalledStream stream;
    {
        host::LogWriter writer(stream.Write(), kRoom);
        writer.Push("line 0");
        stream.WaitForAWrite();
        for (int i = 1; i <= 4; ++i)
            writer.Push("line " + std::to_string(i));
        stream.Open();
    }
    // The end waits a while for the stream; this one takes what it is given at once.
    for (int i = 0; i < 500 && stream.lines().size() < 5; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(stream.lines(), (Lines{"line 0", "line 1", "line 2", "line 3", "1 log line dropped"}));
}

TEST(LogWriter, AStreamThatIsGoneTakesNothingMoreAndNothingWaitsForIt) {
    StalledStream stream;
    stream.GoAway();
    stream.Open();
    host::LogWriter writer(stream.Write(), kRoom);
    writer.Push("line 0");
    EXPECT_TRUE(writer.Flush(5000));
    for (int i = 1; i <= 100; ++i)
        writer.Push("line " + std::to_string(i));
    EXPECT_TRUE(writer.Flush(5000));
    EXPECT_EQ(stream.lines(), Lines{"line 0"});
}

}  // namespace
