// The real server binary as a child process for integration tests: started with its arguments,
// its console lines collected as they come, stopped by a signal or by "quit" on standard input.
// The same tests run the Windows build under Wine when CORVANE_SERVER_EXE names it.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace testing_support {

class ServerProcess {
public:
    // True when the tests drive the Windows build under Wine instead of the native binary.
    static bool UnderWine();
    // A POSIX path in the form the server binary understands (Z:\... under Wine).
    static std::string ServerPath(std::string_view posix_path);

    ServerProcess() = default;
    ~ServerProcess();
    ServerProcess(const ServerProcess&) = delete;
    ServerProcess& operator=(const ServerProcess&) = delete;

    // Before Start: standard output goes to a pipe that nobody reads, as a stalled terminal or
    // journal leaves it; only standard error is collected.
    void LeaveOutputUnread() { read_output_ = false; }

    // Starts the server with these arguments in working_folder; false when it cannot be started.
    bool Start(const std::vector<std::string>& arguments, const std::string& working_folder);
    // Starts another program (the stand-in for Corvane) the same way.
    bool StartProgram(const std::string& program, const std::vector<std::string>& arguments,
                      const std::string& working_folder);

    // Waits until a line of standard output (or of standard error when asked) satisfies the
    // predicate; returns that line.
    std::optional<std::string> WaitForLine(const std::function<bool(std::string_view)>& predicate,
                                           std::chrono::milliseconds timeout = std::chrono::seconds(30),
                                           bool from_stderr = false);
    std::optional<std::string> WaitForLineStartingWith(
        std::string_view prefix, std::chrono::milliseconds timeout = std::chrono::seconds(30),
        bool from_stderr = false);
    // Waits until count lines of standard output equal line.
    bool WaitForLineCount(std::string_view line, int count,
                          std::chrono::milliseconds timeout = std::chrono::seconds(30));
    std::vector<std::string> OutputLines() const;
    std::vector<std::string> ErrorLines() const;

    void SendInput(std::string_view text);
    void CloseInput();
    // Sends SIGINT or SIGTERM to the server (natively only).
    void Signal(int signal_number);
    // The exit status once the process ended within timeout; nothing while it still runs.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout = std::chrono::seconds(20));
    bool running() const { return pid_ > 0 && !exit_status_; }

private:
    void ReadLines(int fd, std::vector<std::string>& lines);

    int pid_ = -1;
    int stdin_fd_ = -1;
    bool read_output_ = true;
    int unread_stdout_fd_ = -1;
    std::optional<int> exit_status_;
    std::thread stdout_reader_;
    std::thread stderr_reader_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int open_readers_ = 0;  // readers not yet at the end of their pipe
    std::vector<std::string> out_lines_;
    std::vector<std::string> err_lines_;
};

}  // namespace testing_support
