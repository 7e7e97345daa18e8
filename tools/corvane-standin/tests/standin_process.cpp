// Spawning the stand-in with its standard output on a pipe.
#include "standin_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

extern char** environ;

namespace standin_testing {
namespace {

// Spawns the binary with its standard output on the write end of a pipe; the read end is returned.
int Spawn(const std::vector<std::string>& arguments, int& pid) {
    std::vector<std::string> command = {CORVANE_STANDIN_BINARY};
    command.insert(command.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);

    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    // Blocked signals are inherited, and the stand-in must see SIGTERM as a normal program would.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    const int result = posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    if (result != 0) {
        pid = -1;
        close(out[0]);
        return -1;
    }
    return out[0];
}

int StatusOf(int wait_status) {
    return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

}  // namespace

StandinProcess::~StandinProcess() {
    if (pid_ > 0 && !exit_status_) {
        kill(pid_, SIGKILL);
        WaitForExit(std::chrono::seconds(10));
    }
    if (stdout_fd_ >= 0) close(stdout_fd_);
}

bool StandinProcess::Start(const std::vector<std::string>& arguments) {
    stdout_fd_ = Spawn(arguments, pid_);
    if (stdout_fd_ < 0) return false;

    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    std::string output;
    while (output.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd entry{stdout_fd_, POLLIN, 0};
        if (poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[256];
        const ssize_t n = read(stdout_fd_, buffer, sizeof buffer);
        if (n <= 0) return false;  // ended before its pipe was up
        output.append(buffer, static_cast<std::size_t>(n));
    }
    listening_line_ = output.substr(0, output.find('\n'));
    return listening_line_.starts_with("Listening on ");
}

void StandinProcess::Signal(int signal_number) {
    if (pid_ > 0 && !exit_status_) kill(pid_, signal_number);
}

std::optional<int> StandinProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (exit_status_ || pid_ <= 0) return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            exit_status_ = StatusOf(status);
            return exit_status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

RunResult RunStandin(const std::vector<std::string>& arguments) {
    RunResult run;
    int pid = -1;
    const int out = Spawn(arguments, pid);
    if (out < 0) return run;
    char buffer[4096];
    for (ssize_t n; (n = read(out, buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) break;
        run.output.append(buffer, static_cast<std::size_t>(n));
    }
    close(out);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    run.status = StatusOf(status);
    return run;
}

}  // namespace standin_testing
