// A request to end, made by a stop signal or command 101 on another thread; the main thread
// waits for it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace standin {

class StopRequest {
public:
    void Request() {
        {
            std::lock_guard lock(mutex_);
            requested_ = true;
        }
        changed_.notify_all();
    }
    // True once requested; false when the time ran out first.
    bool WaitFor(std::chrono::milliseconds timeout) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, timeout, [this] { return requested_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool requested_ = false;
};

}  // namespace standin
