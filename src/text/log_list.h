// A bounded list of log lines that any thread may append to, in the order the appends happen.
#pragma once

#include <atomic>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace text {

class LogList {
public:
    static constexpr std::size_t kDefaultCapacity = 50;
    // Receives every appended line, in append order; runs under the list's lock.
    using Sink = std::function<void(std::string_view line)>;

    explicit LogList(std::size_t capacity = kDefaultCapacity) : capacity_(capacity) {}

    // While disabled, appends are dropped (the operator switched the log display off).
    void SetEnabled(bool enabled) { enabled_.store(enabled, std::memory_order_relaxed); }
    bool Enabled() const { return enabled_.load(std::memory_order_relaxed); }
    void SetSink(Sink sink);
    // A second receiver of every appended line beside the front end's sink (the request log
    // file); runs under the list's lock too, so it must not wait.
    void SetRecord(Sink record);

    // Adds the line at the end, makes it the current item and drops the oldest line beyond capacity.
    // Its control characters are kept as %XX, so that the line stays one line wherever it goes.
    void Append(std::string line);

    std::vector<std::string> Lines() const;
    // The index of the current (last appended) item, -1 when the list is empty.
    int ItemIndex() const;

private:
    const std::size_t capacity_;
    std::atomic<bool> enabled_{true};
    mutable std::mutex mutex_;
    std::deque<std::string> lines_;
    int item_index_ = -1;
    Sink sink_;
    Sink record_;
};

}  // namespace text
