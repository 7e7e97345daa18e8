// A POSIX program has its terminal from the start; its output may be a pipe nobody reads.
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>

#include "platform/console.h"

namespace platform {

void AttachToParentConsole() {}

bool WriteStandardOutput(std::string_view bytes) {
    // A reader that went away raises SIGPIPE in the thread that writes; held back here, it stays
    // pending on this thread and the write fails instead of ending the process.
    static thread_local const bool kPipeSignalHeld = [] {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        return pthread_sigmask(SIG_BLOCK, &pipe, nullptr) == 0;
    }();
    (void)kPipeSignalHeld;
    while (!bytes.empty()) {
        const ssize_t n = write(STDOUT_FILENO, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace platform
