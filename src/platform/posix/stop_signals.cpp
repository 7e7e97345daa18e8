// SIGINT and SIGTERM are blocked in every thread and taken by one waiting thread, so the
// callback runs as ordinary code rather than inside a signal handler.
#include <pthread.h>
#include <signal.h>

#include <thread>

#include "platform/stop_signals.h"

namespace platform {

struct StopSignals::State {
    std::thread waiter;
    pthread_t waiter_id{};
};

StopSignals::StopSignals(std::function<void()> on_stop) : state_(std::make_unique<State>()) {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGUSR1);  // our own wake-up at destruction
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    state_->waiter = std::thread([set, on_stop = std::move(on_stop)] {
        for (;;) {
            int signal_number = 0;
            if (sigwait(&set, &signal_number) != 0) continue;
            if (signal_number == SIGUSR1) return;
            on_stop();
        }
    });
    state_->waiter_id = state_->waiter.native_handle();
}

StopSignals::~StopSignals() {
    pthread_kill(state_->waiter_id, SIGUSR1);
    state_->waiter.join();
}

}  // namespace platform
