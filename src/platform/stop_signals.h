// Delivers the operator's request to stop a console program (SIGINT and SIGTERM on POSIX,
// Ctrl-C, Ctrl-Break and console close on Windows) to a callback on a thread of its own.
#pragma once

#include <functional>
#include <memory>

namespace platform {

class StopSignals {
public:
    // On POSIX this must be created before any other thread, so that every thread inherits the
    // blocked signals and only the waiting thread receives them.
    explicit StopSignals(std::function<void()> on_stop);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    struct State;

private:
    std::unique_ptr<State> state_;
};

}  // namespace platform
