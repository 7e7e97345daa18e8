// The stand-in binary as a child process of a test: started with its arguments, awaited until
// its pipe is up, and stopped (or found ended) at the end; or run to its end for what it prints.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace standin_testing {

class StandinProcess {
public:
    StandinProcess() = default;
    // Kills a process that still runs, and waits for it.
    ~StandinProcess();
    StandinProcess(const StandinProcess&) = delete;
    StandinProcess& operator=(const StandinProcess&) = delete;

    // Starts the binary; true once it printed its "Listening on " line, which is kept.
    bool Start(const std::vector<std::string>& arguments);
    const std::string& listening_line() const { return listening_line_; }

    void Signal(int signal_number);
    // The exit status once the process ended within timeout (128 + signal for a killed one).
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

private:
    int pid_ = -1;
    int stdout_fd_ = -1;
    std::optional<int> exit_status_;
    std::string listening_line_;
};

struct RunResult {
    int status = -1;  // the exit status, 128 + signal for a killed process
    std::string output;
};
// Runs the binary with arguments to its end; its standard output is kept.
RunResult RunStandin(const std::vector<std::string>& arguments);

}  // namespace standin_testing
