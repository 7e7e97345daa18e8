// The console control events reach a handler that the system runs on a thread of its own.
#include <windows.h>

#include <atomic>

#include "platform/stop_signals.h"

namespace platform {

struct StopSignals::State {
    std::function<void()> on_stop;
};

namespace {

// The handler is a plain function without a context argument, so it finds the callback through
// this one process-wide pointer.
std::atomic<StopSignals::State*> current_state{nullptr};

BOOL WINAPI OnConsoleEvent(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            if (StopSignals::State* state = current_state.load()) {
                state->on_stop();
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

StopSignals::StopSignals(std::function<void()> on_stop) : state_(std::make_unique<State>()) {
    state_->on_stop = std::move(on_stop);
    current_state.store(state_.get());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

StopSignals::~StopSignals() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    current_state.store(nullptr);
}

}  // namespace platform
