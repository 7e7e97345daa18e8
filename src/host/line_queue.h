// Lines that any thread hands off and one thread of the queue's own writes, so that no worker ever
// waits for where they go (a terminal, a journal, a disk). The queue is bounded; a line that finds
// it full is dropped and counted, and the count goes out as a line of its own where the dropped
// lines would have stood. The console's log lines and the request log files both go this way.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace host {

class LineQueue {
public:
    // Writes the lines, in their order, however long it takes; false when where they go is gone
    // for good, which ends the writing: nothing more is written, and nothing waits for it.
    using Write = std::function<bool(const std::vector<std::string>& lines)>;
    // The line that says how many lines were dropped.
    using DroppedLine = std::function<std::string(std::size_t count)>;

    struct Bounds {
        std::size_t most_bytes = SIZE_MAX;  // of the queued lines' text, each costing kLineOverhead more
        std::size_t most_lines = SIZE_MAX;
    };
    // What a queued line costs beside its text, in most_bytes.
    static constexpr std::size_t kLineOverhead = 32;

    LineQueue(Write write, DroppedLine dropped_line, Bounds bounds);
    // Tells the writing thread to end once the queue is empty, without waiting for it: an owner
    // whose Write uses its own members calls Stop first.
    ~LineQueue();
    LineQueue(const LineQueue&) = delete;
    LineQueue& operator=(const LineQueue&) = delete;

    // Any thread, also under another lock; never waits for the writing.
    void Push(std::string line);
    // Waits until every line pushed before has been written (or dropped and counted), or the
    // writing has ended; false when timeout_ms (none: no limit) passed first.
    bool Flush(std::optional<int> timeout_ms);
    // Writes what is queued, waiting for it up to timeout_ms (none: until the writing thread has
    // ended), then ends the writing thread. A thread still held by a stream that stopped taking
    // lines is left to it and ends when the stream lets it go.
    void Stop(std::optional<int> timeout_ms);

private:
    struct State;
    static void Drain(const std::shared_ptr<State>& state);

    // Shared with the writing thread, which may outlive the queue while a stream holds it.
    std::shared_ptr<State> state_;
};

}  // namespace host
