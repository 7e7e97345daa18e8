// The server binary as a child process.
#include "support/server_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

extern char** environ;

namespace testing_support {
namespace {

std::string EnvOr(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

bool IsSanitizerReport(std::string_view line) {
    for (const std::string_view sign :
         {"ThreadSanitizer", "AddressSanitizer", "LeakSanitizer", "runtime error:"})
        if (line.find(sign) != line.npos) return true;
    return false;
}

}  // namespace

bool ServerProcess::UnderWine() {
    return !EnvOr("CORVANE_SERVER_EXE", "").empty();
}

std::string ServerProcess::ServerPath(std::string_view posix_path) {
    if (!UnderWine()) return std::string(posix_path);
    std::string path = "Z:";
    for (const char c : posix_path)
        path += c == '/' ? '\\' : c;
    return path;
}

ServerProcess::~ServerProcess() {
    if (running()) {
        kill(pid_, SIGKILL);
        WaitForExit(std::chrono::seconds(10));
    }
    if (stdin_fd_ >= 0) close(stdin_fd_);
    if (unread_stdout_fd_ >= 0) close(unread_stdout_fd_);
    if (stdout_reader_.joinable()) stdout_reader_.join();
    if (stderr_reader_.joinable()) stderr_reader_.join();
    // A child's sanitizer report lands only in its captured standard error, and a child that stopped
    // at a report may already have passed every check the test makes.
    for (const auto& line : err_lines_) {
        if (IsSanitizerReport(line)) {
            std::string all;
            for (const auto& each : err_lines_)
                all += each + "\n";
            ADD_FAILURE() << "the child reported:\n" << all;
            break;
        }
    }
}

bool ServerProcess::Start(const std::vector<std::string>& arguments, const std::string& working_folder) {
    if (UnderWine()) {
        std::vector<std::string> under_wine = {EnvOr("CORVANE_SERVER_EXE", "")};
        under_wine.insert(under_wine.end(), arguments.begin(), arguments.end());
        return StartProgram(EnvOr("CORVANE_WINE_RUNNER", "wine"), under_wine, working_folder);
    }
    return StartProgram(EnvOr("CORVANE_SERVER_BINARY", CORVANE_SERVER_BINARY), arguments, working_folder);
}

bool ServerProcess::StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                                 const std::string& working_folder) {
    // A child that ended before it read its input must not end the test with the write.
    static const bool ignore_broken_pipes = signal(SIGPIPE, SIG_IGN) != SIG_ERR;
    (void)ignore_broken_pipes;
    std::vector<std::string> command = {program};
    command.insert(command.end(), arguments.begin(), arguments.end());

    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    posix_spawn_file_actions_addchdir_np(&actions, working_folder.c_str());
    // The child must not inherit the test's blocked signals.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);

    std::vector<char*> argv;
    for (auto& part : command)
        argv.push_back(part.data());
    argv.push_back(nullptr);
    const int result = posix_spawnp(&pid_, argv[0], &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(in[0]);
    close(out[1]);
    close(err[1]);
    if (result != 0) {
        pid_ = -1;
        close(in[1]);
        close(out[0]);
        close(err[0]);
        return false;
    }
    stdin_fd_ = in[1];
    open_readers_ = read_output_ ? 2 : 1;
    if (read_output_) {
        stdout_reader_ = std::thread([this, fd = out[0]] { ReadLines(fd, out_lines_); });
    } else {
        unread_stdout_fd_ = out[0];
    }
    stderr_reader_ = std::thread([this, fd = err[0]] { ReadLines(fd, err_lines_); });
    return true;
}

void ServerProcess::ReadLines(int fd, std::vector<std::string>& lines) {
    std::string pending;
    char buffer[4096];
    for (;;) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        pending.append(buffer, static_cast<std::size_t>(n));
        std::size_t end;
        while ((end = pending.find('\n')) != std::string::npos) {
            std::string line = pending.substr(0, end);
            if (!line.empty() && line.back() == '\r') line.pop_back();  // Wine's console writes CR LF
            pending.erase(0, end + 1);
            std::lock_guard lock(mutex_);
            lines.push_back(std::move(line));
            changed_.notify_all();
        }
    }
    close(fd);
    std::lock_guard lock(mutex_);
    --open_readers_;
    changed_.notify_all();
}

std::optional<std::string> ServerProcess::WaitForLine(const std::function<bool(std::string_view)>& predicate,
                                                      std::chrono::milliseconds timeout, bool from_stderr) {
    std::unique_lock lock(mutex_);
    std::optional<std::string> found;
    const auto& lines = from_stderr ? err_lines_ : out_lines_;
    changed_.wait_for(lock, timeout, [&] {
        for (const auto& line : lines) {
            if (predicate(line)) {
                found = line;
                return true;
            }
        }
        return false;
    });
    return found;
}

std::optional<std::string> ServerProcess::WaitForLineStartingWith(std::string_view prefix,
                                                                  std::chrono::milliseconds timeout,
                                                                  bool from_stderr) {
    return WaitForLine([prefix](std::string_view line) { return line.starts_with(prefix); }, timeout,
                       from_stderr);
}

bool ServerProcess::WaitForLineCount(std::string_view line, int count, std::chrono::milliseconds timeout) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, timeout, [&] {
        int seen = 0;
        for (const auto& each : out_lines_)
            seen += each == line;
        return seen >= count;
    });
}

std::vector<std::string> ServerProcess::OutputLines() const {
    std::lock_guard lock(mutex_);
    return out_lines_;
}

std::vector<std::string> ServerProcess::ErrorLines() const {
    std::lock_guard lock(mutex_);
    return err_lines_;
}

void ServerProcess::SendInput(std::string_view text) {
    if (stdin_fd_ < 0) return;
    const ssize_t ignored = write(stdin_fd_, text.data(), text.size());
    (void)ignored;
}

void ServerProcess::CloseInput() {
    if (stdin_fd_ >= 0) close(stdin_fd_);
    stdin_fd_ = -1;
}

void ServerProcess::Signal(int signal_number) {
    if (running()) kill(pid_, signal_number);
}

std::optional<int> ServerProcess::WaitForExit(std::chrono::milliseconds timeout) {
    if (exit_status_ || pid_ <= 0) return exit_status_;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        int status = 0;
        const pid_t done = waitpid(pid_, &status, WNOHANG);
        if (done == pid_) {
            exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // What the child wrote just before it ended may not be read yet; a process it started
            // may keep the pipes open, so the wait is bounded.
            std::unique_lock lock(mutex_);
            changed_.wait_for(lock, std::chrono::seconds(5), [this] { return open_readers_ == 0; });
            return exit_status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace testing_support
