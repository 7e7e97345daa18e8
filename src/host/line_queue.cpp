// Lines handed off to one writing thread.
#include "host/line_queue.h"

#include <chrono>
#include <thread>
#include <utility>

namespace host {

struct LineQueue::State {
    Write write;
    DroppedLine dropped_line;
    Bounds bounds;
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> lines;
    std::size_t bytes = 0;
    std::uint64_t weight = 0;   // the pushed lines the queued ones stand for (a count for many)
    std::size_t dropped = 0;    // since the last line that found room
    std::uint64_t pushed = 0;   // lines pushed, from the start
    std::uint64_t handled = 0;  // of those, the ones written, or dropped and counted
    bool stopping = false;
    bool ended = false;  // the writing thread has returned

    // Under the mutex: the count of the dropped lines takes their place.
    void QueueDroppedCount() {
        if (dropped == 0) return;
        Queue(dropped_line(dropped), dropped);
        dropped = 0;
    }
    void Queue(std::string line, std::uint64_t stands_for) {
        bytes += line.size() + kLineOverhead;
        weight += stands_for;
        lines.push_back(std::move(line));
    }
};

LineQueue::LineQueue(Write write, DroppedLine dropped_line, Bounds bounds)
    : state_(std::make_shared<State>()) {
    state_->write = std::move(write);
    state_->dropped_line = std::move(dropped_line);
    state_->bounds = bounds;
    // Detached: a stream that never takes its lines again holds the thread, never the program.
    std::thread([state = state_] { Drain(state); }).detach();
}

LineQueue::~LineQueue() {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
}

void LineQueue::Push(std::string line) {
    {
        std::lock_guard lock(state_->mutex);
        State& state = *state_;
        ++state.pushed;
        const std::size_t cost = line.size() + kLineOverhead;
        if (state.ended || state.lines.size() >= state.bounds.most_lines ||
            state.bytes + cost > state.bounds.most_bytes) {
            // A stream that is gone takes nothing, and nothing waits for it either.
            if (state.ended) {
                ++state.handled;
            } else {
                ++state.dropped;
            }
            return;
        }
        state.QueueDroppedCount();
        state.Queue(std::move(line), 1);
    }
    state_->changed.notify_all();
}

bool LineQueue::Flush(std::optional<int> timeout_ms) {
    std::unique_lock lock(state_->mutex);
    const std::uint64_t target = state_->pushed;
    const auto done = [&] { return state_->handled >= target || state_->ended; };
    if (!timeout_ms) {
        state_->changed.wait(lock, done);
        return true;
    }
    return state_->changed.wait_for(lock, std::chrono::milliseconds(*timeout_ms), done);
}

void LineQueue::Stop(std::optional<int> timeout_ms) {
    Flush(timeout_ms);
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    state_->changed.notify_all();
    if (!timeout_ms) state_->changed.wait(lock, [&] { return state_->ended; });
}

void LineQueue::Drain(const std::shared_ptr<State>& state) {
    std::unique_lock lock(state->mutex);
    for (;;) {
        state->changed.wait(lock,
                            [&] { return !state->lines.empty() || state->dropped > 0 || state->stopping; });
        // Lines dropped while the last ones were written are counted after those queued.
        state->QueueDroppedCount();
        if (state->lines.empty()) break;
        std::vector<std::string> lines;
        lines.swap(state->lines);
        const std::uint64_t weight = std::exchange(state->weight, 0);
        state->bytes = 0;
        lock.unlock();
        const bool taken = state->write(lines);
        lock.lock();
        state->handled += weight;
        state->changed.notify_all();
        // Where the lines went is gone: nothing more is written.
        if (!taken) break;
    }
    state->ended = true;
    state->changed.notify_all();
}

}  // namespace host
