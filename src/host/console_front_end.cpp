// The console front end.
#include "host/console_front_end.h"

#include <algorithm>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <iostream>
#include <memory>
#include <mutex>
#include <thread>

#include "host/http_ini_place.h"
#include "host/listening_report.h"
#include "host/main_window.h"
#include "platform/stop_signals.h"
#include "text/text.h"

namespace host {
namespace {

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

void WriteLine(std::string_view prefix, std::string_view line) {
    std::string out;
    out.reserve(prefix.size() + line.size() + 1);
    out.append(prefix).append(line).push_back('\n');
    std::fwrite(out.data(), 1, out.size(), stdout);
    std::fflush(stdout);
}

void WriteError(std::string_view message) {
    std::fwrite(message.data(), 1, message.size(), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// A bind failure is not reported by the listener; the operator should still learn of it once.
void ReportListening(TfmHTTPServerMain& window) {
    const ListeningCheck check = CheckListening(window);
    switch (check.state) {
        case ListeningCheck::State::kListening:
            break;
        case ListeningCheck::State::kInactive:
            WriteError("Not listening. Type \"activate\" to start listening.");
            break;
        case ListeningCheck::State::kBindFailed:
            WriteError(check.reason);
            break;
    }
}

}  // namespace

std::string ConsoleUsage() {
    return "Usage: corvane-http [--console] [--config FILE] [--port N] [--root DIR] [--no-auth] [--no-log]\n"
           "       corvane-http --install-service | --uninstall-service | --start-service | --stop-service\n"
           "       corvane-http --help | --version\n"
           "\n"
           "  --console      run in this console (Windows; elsewhere the console is all there is)\n"
           "  --config FILE  read this http.ini instead of the one beside the program\n"
           "  --port N       the Port field: the TCP port to listen on\n"
           "  --root DIR     the Root field: the web root folder\n"
           "  --no-auth      switch \"Require authentication\" off\n"
           "  --no-log       switch \"Enable log display\" off\n"
           "\n"
           "  --install-service    install the Windows service HTTPServerForCorvane for this program\n"
           "  --uninstall-service  remove the service\n"
           "  --start-service      start the service and wait until it runs\n"
           "  --stop-service       stop the service and wait until it has stopped\n"
           "  Each says what happened and exits with status 0 on success, 1 otherwise.\n"
           "\n"
           "Standard input takes \"quit\", \"save\" (the session list to httplog.wri), \"activate\" and\n"
           "\"deactivate\". SIGINT and SIGTERM stop the server.\n";
}

ConsoleOptions ParseConsoleOptions(const std::vector<std::string>& arguments) {
    static constexpr struct {
        const char* option;
        ServiceCommand command;
    } kServiceOptions[] = {
        {"--install-service", ServiceCommand::kInstall},
        {"--uninstall-service", ServiceCommand::kUninstall},
        {"--start-service", ServiceCommand::kStart},
        {"--stop-service", ServiceCommand::kStop},
    };
    ConsoleOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        auto value = [&](std::optional<std::string>& target) {
            if (i + 1 >= arguments.size()) {
                options.error = argument + " needs a value";
                return;
            }
            target = arguments[++i];
        };
        const auto service_option = std::find_if(std::begin(kServiceOptions), std::end(kServiceOptions),
                                                 [&](const auto& entry) { return argument == entry.option; });
        if (service_option != std::end(kServiceOptions)) {
            options.service_command = service_option->command;
            continue;
        }
        if (argument == "--help" || argument == "-h") {
            options.help = true;
            continue;
        }
        if (argument == "--version") {
            options.version = true;
            continue;
        }
        options.console = true;
        if (argument == "--config") {
            value(options.config);
        } else if (argument == "--port") {
            value(options.port);
        } else if (argument == "--root") {
            value(options.root);
        } else if (argument == "--no-auth") {
            options.no_auth = true;
        } else if (argument == "--no-log") {
            options.no_log = true;
        } else if (argument != "--console") {
            options.error = "unknown argument: " + argument;
        }
        if (!options.error.empty()) break;
    }
    if (options.error.empty() && options.service_command && arguments.size() > 1)
        options.error = "a service option comes alone";
    return options;
}

HostSetup SetupFromOptions(const ConsoleOptions& options, const std::string& executable_path) {
    HostSetup setup;
    setup.executable_path = executable_path;
    setup.http_ini_path = options.config.value_or("");
    setup.system_http_ini_path = SystemHttpIniPath();
    setup.operator_settings.port = options.port;
    setup.operator_settings.root = options.root;
    if (options.no_auth) setup.operator_settings.require_authentication = false;
    if (options.no_log) setup.operator_settings.enable_log = false;
    return setup;
}

int RunConsole(const ConsoleOptions& options, const std::string& executable_path) {
    auto commands = std::make_shared<CommandQueue>();
    // First, so that every later thread leaves the stop signals to it.
    platform::StopSignals stop_signals([commands] { commands->Push("quit"); });

    HostSetup setup = SetupFromOptions(options, executable_path);
    setup.show_error = WriteError;
    setup.show_information = [](std::string_view message) { WriteLine("", message); };
    setup.end_application = [commands] { commands->Push("quit"); };

    TfmHTTPServerMain window(std::move(setup));
    window.RequestLog().SetSink([](std::string_view line) { WriteLine("[request] ", line); });
    window.SessionList().SetSink([](std::string_view line) { WriteLine("[session] ", line); });
    window.FormCreate();
    ReportListening(window);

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
    return 0;
}

}  // namespace host
