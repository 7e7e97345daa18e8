// The service options, through the service menu's own handlers.
#include "host/service_commands.h"

#include <string>

#include "corvane/process_control.h"

namespace host {
namespace {

constexpr int kStateStopped = 1;
constexpr int kStateRunning = 4;
// How long a start or a stop may take before the command gives up on it: 30 s.
constexpr int kPolls = 300;
constexpr int kPollMs = 100;

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// Waits for the service to reach state; returns the state it was left in.
int WaitForState(TfmHTTPServerMain& window, const platform::Clock& clock, int state) {
    auto& services = *window.Context().services.service_manager;
    int now = services.QueryServiceState(kServiceName);
    for (int poll = 0; poll < kPolls && now != state && now != -1; ++poll) {
        // A start that ends in the stopped state will not run any more.
        if (state == kStateRunning && now == kStateStopped) break;
        clock.Sleep(kPollMs);
        now = services.QueryServiceState(kServiceName);
    }
    return now;
}

// Why the service stopped, after a colon; empty when it gave no reason of ours.
std::string StopReason(TfmHTTPServerMain& window) {
    const int code = window.Context().services.service_manager->ServiceSpecificExitCode(kServiceName);
    const std::string_view text = ServingFailureText(code);
    if (text.empty()) return {};
    return ": " + std::string(text) + " (service-specific error " + std::to_string(code) +
           "); the Application event log says more";
}

}  // namespace

int RunServiceCommand(ServiceCommand command, HostSetup setup) {
    // Every error the handlers tell is a failure of the command.
    bool failed = false;
    setup.show_error = [&failed, show = setup.show_error](std::string_view message) {
        failed = true;
        if (show) show(message);
    };
    const auto information = setup.show_information;
    const auto error = setup.show_error;
    const auto clock = setup.services.clock;
    TfmHTTPServerMain window(std::move(setup));
    auto tell = [](const std::function<void(std::string_view)>& sink, const std::string& text) {
        if (sink) sink(text);
    };

    switch (command) {
        case ServiceCommand::kInstall:
            return window.Installservice1Click() ? 0 : 1;
        case ServiceCommand::kUninstall:
            return window.Uninstallservice1Click() ? 0 : 1;
        case ServiceCommand::kStart: {
            if (!window.Startservice1Click()) return 1;
            // The service reports running once it listens, and stops with its reason when it cannot.
            const int state = WaitForState(window, *clock, kStateRunning);
            if (state == kStateStopped) {
                tell(error,
                     "Service " + Quoted(kServiceName) + " stopped while starting" + StopReason(window));
                return 1;
            }
            if (state != kStateRunning) {
                tell(error, "Service " + Quoted(kServiceName) + " did not report running within 30 seconds");
                return 1;
            }
            tell(information, "Service started successfully");
            return 0;
        }
        case ServiceCommand::kStop: {
            corvane::StopServiceByName(window.Context().corvane, kServiceName);
            if (failed) return 1;
            // A service uninstalled while it ran is gone once it has stopped.
            const int state = WaitForState(window, *clock, kStateStopped);
            if (state != kStateStopped && state != -1) {
                tell(error, "Service " + Quoted(kServiceName) + " did not stop within 30 seconds");
                return 1;
            }
            tell(information, "Service stopped successfully");
            return 0;
        }
    }
    return 1;
}

}  // namespace host
