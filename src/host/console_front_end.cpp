// The console front end.
#include "host/console_front_end.h"

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

#include "host/listening_report.h"
#include "host/log_writer.h"
#include "host/main_window.h"
#include "platform/console.h"
#include "platform/stop_signals.h"
#include "text/text.h"

namespace host {
namespace {

// How long the end of the program waits for its last log lines to go out.
constexpr int kOutputFlushMs = 2000;

// Commands from standard input and stop requests from signals, for the main thread to carry out.
class CommandQueue {
public:
    void Push(std::string command) {
        {
            std::lock_guard lock(mutex_);
            commands_.push_back(std::move(command));
        }
        changed_.notify_one();
    }
    std::string Pop() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !commands_.empty(); });
        std::string command = std::move(commands_.front());
        commands_.pop_front();
        return command;
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::string> commands_;
};

void WriteError(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Whether the listeners serve, said once on standard error when they do not; the failure when an
// activation (or the settings) kept them from starting.
std::optional<NotListening> ReportListening(const TfmHTTPServerMain& window) {
    const ListeningCheck check = CheckListening(window);
    switch (check.state) {
        case ListeningCheck::State::kListening:
            break;
        case ListeningCheck::State::kNotAsked:
            WriteError("Not listening. Type \"activate\" to start listening.");
            break;
        case ListeningCheck::State::kFailed:
            // A settings error was said as it was found.
            if (check.failure.failure != ServingFailure::kSettings) WriteError(check.failure.line);
            return check.failure;
    }
    return std::nullopt;
}

}  // namespace

int RunConsole(const ConsoleOptions& options, const std::string& executable_path) {
    auto commands = std::make_shared<CommandQueue>();
    // First, so that every later thread leaves the stop signals to it.
    platform::StopSignals stop_signals([commands] { commands->Push("quit"); });

    // The log lists write from every worker: through the queue, so that an output nobody reads
    // (a paused terminal, a stalled journal) never holds one up.
    auto output = std::make_shared<LogWriter>(platform::WriteStandardOutput);
    HostSetup setup = SetupFromOptions(options, executable_path);
    setup.show_error = WriteError;
    setup.show_information = [output](std::string_view message) { output->Push(std::string(message)); };
    setup.end_application = [commands] { commands->Push("quit"); };

    TfmHTTPServerMain window(std::move(setup));
    window.RequestLog().SetSink(
        [output](std::string_view line) { output->Push("[request] " + std::string(line)); });
    window.SessionList().SetSink(
        [output](std::string_view line) { output->Push("[session] " + std::string(line)); });
    window.FormCreate();
    // Settings that cannot be read, or listeners that cannot start: systemd and the like learn of
    // it by the exit status (and restart the service where they are told to).
    if (const auto failure = ReportListening(window)) {
        window.FormDestroy();
        output->Flush(kOutputFlushMs);
        return ConsoleExitStatus(failure->failure);
    }

    // The end of standard input is not a request to quit; the thread just ends.
    std::thread([commands] {
        std::string line;
        while (std::getline(std::cin, line))
            commands->Push(text::Trim(line));
    }).detach();

    for (;;) {
        const std::string command = commands->Pop();
        if (command == "quit") break;
        if (command == "save") {
            window.lbSessionListDblClick();
        } else if (command == "activate") {
            window.SetActive(true);
            ReportListening(window);
        } else if (command == "deactivate") {
            window.SetActive(false);
        } else if (!command.empty()) {
            WriteError("Unknown command \"" + command + "\"; commands are quit, save, activate, deactivate.");
        }
    }
    window.FormDestroy();
    output->Flush(kOutputFlushMs);
    return 0;
}

}  // namespace host
