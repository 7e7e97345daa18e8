// A point in time that a whole exchange must end by, however its waits fall: each wait is given
// only what is left, so a peer that sends a byte now and then cannot stretch it.
#pragma once

#include <chrono>

namespace platform {

class Deadline {
public:
    explicit Deadline(int timeout_ms)
        : end_(std::chrono::steady_clock::now() +
               std::chrono::milliseconds(timeout_ms < 0 ? 0 : timeout_ms)) {}
    std::chrono::steady_clock::time_point End() const { return end_; }
    int LeftMs() const {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(end_ - std::chrono::steady_clock::now());
        return left.count() > 0 ? static_cast<int>(left.count()) : 0;
    }

private:
    std::chrono::steady_clock::time_point end_;
};

}  // namespace platform
