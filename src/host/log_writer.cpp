// Log lines through a bounded queue to a stream that may stall.
#include "host/log_writer.h"

#include <chrono>
#include <cstdint>
#include <thread>
#include <utility>

namespace host {
namespace {

// What a queued line costs beside its text.
constexpr std::size_t kLineOverhead = 32;

}  // namespace

struct LogWriter::Queue {
    Write write;
    std::size_t most_bytes = 0;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::string> lines;  // each with its line feed
    std::size_t bytes = 0;
    std::size_t dropped = 0;    // since the last line that found room
    std::uint64_t queued = 0;   // lines queued (counts of dropped ones among them), from the start
    std::uint64_t written = 0;  // of those, the ones that went out or that the stream refused
    bool stopping = false;
    bool ended = false;  // the writing thread has returned

    // Under the mutex.
    void Enqueue(std::string line) {
        bytes += line.size() + kLineOverhead;
        lines.push_back(std::move(line));
        ++queued;
    }
    void EnqueueDroppedCount() {
        if (dropped > 0) Enqueue(DroppedLine(std::exchange(dropped, 0)) + "\n");
    }
};

LogWriter::LogWriter(Write write, std::size_t most_queued_bytes) : queue_(std::make_shared<Queue>()) {
    queue_->write = std::move(write);
    queue_->most_bytes = most_queued_bytes;
    // Detached: a stream that never takes its bytes again holds the thread, never the program.
    std::thread([queue = queue_] { Drain(queue); }).detach();
}

LogWriter::~LogWriter() {
    {
        // Lines dropped at the end are said too.
        std::lock_guard lock(queue_->mutex);
        queue_->EnqueueDroppedCount();
    }
    queue_->changed.notify_all();
    Flush(1000);
    {
        std::lock_guard lock(queue_->mutex);
        queue_->stopping = true;
    }
    queue_->changed.notify_all();
}

std::string LogWriter::DroppedLine(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " log line dropped" : " log lines dropped");
}

void LogWriter::Push(std::string line) {
    line += '\n';
    {
        std::lock_guard lock(queue_->mutex);
        Queue& queue = *queue_;
        if (queue.bytes + line.size() + kLineOverhead > queue.most_bytes) {
            ++queue.dropped;
            return;
        }
        // The count stands where the lines it counts would have stood.
        queue.EnqueueDroppedCount();
        queue.Enqueue(std::move(line));
    }
    queue_->changed.notify_all();
}

bool LogWriter::Flush(int timeout_ms) {
    std::unique_lock lock(queue_->mutex);
    const std::uint64_t target = queue_->queued;
    return queue_->changed.wait_for(lock, std::chrono::milliseconds(timeout_ms),
                                    [&] { return queue_->written >= target || queue_->ended; });
}

void LogWriter::Drain(const std::shared_ptr<Queue>& queue) {
    std::unique_lock lock(queue->mutex);
    for (;;) {
        queue->changed.wait(lock, [&] { return !queue->lines.empty() || queue->stopping; });
        if (queue->lines.empty()) break;
        // Everything queued goes out in one write, which costs the stream least.
        std::string text;
        for (const auto& line : queue->lines)
            text += line;
        const std::size_t lines = queue->lines.size();
        queue->lines.clear();
        queue->bytes = 0;
        lock.unlock();
        const bool taken = queue->write(text);
        lock.lock();
        queue->written += lines;
        // A stream that is gone takes nothing more, and nothing waits for it.
        if (!taken) break;
        queue->changed.notify_all();
    }
    queue->ended = true;
    queue->changed.notify_all();
}

}  // namespace host
