// Log lines on their way to a stream that may stop taking them (a paused terminal, a stalled
// journal, a pipe nobody reads): through a LineQueue bounded by bytes, so no worker ever waits for
// the stream. A line that finds the queue full is dropped and counted, and the count goes out as a
// line of its own ("N log lines dropped") where the dropped lines would have been.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "host/line_queue.h"

namespace host {

class LogWriter {
public:
    // Writes all of the bytes, however long the stream makes it wait; false when the stream is gone.
    using Write = std::function<bool(std::string_view bytes)>;

    // What the queue holds at most, in bytes of the lines' text.
    static constexpr std::size_t kMostQueuedBytes = std::size_t{1} << 20;

    explicit LogWriter(Write write, std::size_t most_queued_bytes = kMostQueuedBytes);
    // Writes what is queued while the stream takes it, for at most a second, then leaves the
    // writing thread to the stream.
    ~LogWriter();
    LogWriter(const LogWriter&) = delete;
    LogWriter& operator=(const LogWriter&) = delete;

    // Any thread; the line goes out followed by a line feed. Never waits for the stream.
    void Push(std::string line);
    // Waits up to timeout_ms until everything pushed before has gone out (or the stream is gone);
    // false when it has not.
    bool Flush(int timeout_ms);

    static std::string DroppedLine(std::size_t count);

private:
    LineQueue queue_;
};

}  // namespace host
