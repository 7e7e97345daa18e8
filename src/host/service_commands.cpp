// The service options, through the service menu's own handlers and tools.
#include "host/service_commands.h"

#include <optional>
#include <string>

#include "corvane/process_control.h"
#include "host/serving_failure.h"

namespace host {
namespace {

constexpr int kStateStopped = 1;
constexpr int kStateRunning = 4;
// How long a start or a stop may take before the command gives up on it: 30 s.
constexpr int kPolls = 300;
constexpr int kPollMs = 100;
// The service's process ends just after it reports stopped; its program file is free then.
constexpr int kProcessEndMs = 10000;

std::string Quoted(std::string_view name) {
    return "\"" + std::string(name) + "\"";
}

// The service manager of the command, passed through, remembering the last request that failed
// so that the exit status can tell why.
class RememberingServices final : public platform::ServiceManager {
public:
    explicit RememberingServices(std::shared_ptr<platform::ServiceManager> inner)
        : inner_(std::move(inner)) {}

    const std::optional<platform::SystemError>& LastFailure() const { return last_failure_; }

    platform::Result<int> QueryServiceState(std::string_view name) override {
        return inner_->QueryServiceState(name);
    }
    platform::Result<void> Start(std::string_view name) override { return Remember(inner_->Start(name)); }
    platform::Result<void> Stop(std::string_view name) override { return Remember(inner_->Stop(name)); }
    platform::Result<void> Pause(std::string_view name) override { return Remember(inner_->Pause(name)); }
    platform::Result<void> Continue(std::string_view name) override {
        return Remember(inner_->Continue(name));
    }
    std::vector<std::string> ServiceNames(bool active_only) override {
        return inner_->ServiceNames(active_only);
    }
    platform::Result<void> Install(const platform::ServiceDefinition& service) override {
        return Remember(inner_->Install(service));
    }
    platform::Result<void> Uninstall(std::string_view name) override {
        return Remember(inner_->Uninstall(name));
    }
    bool StartedThisProcess(std::string_view name) override { return inner_->StartedThisProcess(name); }
    unsigned long ServiceProcessId(std::string_view name) override { return inner_->ServiceProcessId(name); }
    int ServiceSpecificExitCode(std::string_view name) override {
        return inner_->ServiceSpecificExitCode(name);
    }

private:
    platform::Result<void> Remember(platform::Result<void> result) {
        if (!result.ok()) last_failure_ = result.Error();
        return result;
    }

    std::shared_ptr<platform::ServiceManager> inner_;
    std::optional<platform::SystemError> last_failure_;
};

int StatusOf(const std::optional<platform::SystemError>& failure) {
    if (!failure) return kServiceCommandFailed;
    switch (failure->code) {
        case kServiceAccessDenied:
            return kServiceAccessDenied;
        case kServiceNotInstalled:
            return kServiceNotInstalled;
        default:
            return kServiceCommandFailed;
    }
}

// Waits for the service to reach state; returns the state it was left in.
int WaitForState(platform::ServiceManager& services, const platform::Clock& clock, int state) {
    int now = services.QueryServiceState(kServiceName).ValueOr(-1);
    for (int poll = 0; poll < kPolls && now != state && now != -1; ++poll) {
        // A start that ends in the stopped state will not run any more.
        if (state == kStateRunning && now == kStateStopped) break;
        clock.Sleep(kPollMs);
        now = services.QueryServiceState(kServiceName).ValueOr(-1);
    }
    return now;
}

// Stops the service and waits until it has stopped and its process has ended; the state it was
// left in, or -1 when it is gone.
int StopAndWait(TfmHTTPServerMain& window, platform::ServiceManager& services, const platform::Clock& clock) {
    const unsigned long process = services.ServiceProcessId(kServiceName);
    corvane::StopServiceByName(window.Context().corvane, kServiceName);
    const int state = WaitForState(services, clock, kStateStopped);
    if (state == kStateStopped || state == -1) platform::WaitForProcessExit(process, kProcessEndMs);
    return state;
}

// Why the service stopped, after a colon; empty when it gave no reason of ours.
std::string StopReason(platform::ServiceManager& services) {
    const int code = services.ServiceSpecificExitCode(kServiceName);
    const std::string_view text = ServingFailureText(code);
    if (text.empty()) return {};
    return ": " + std::string(text) + " (service-specific error " + std::to_string(code) +
           "); the Application event log says more";
}

}  // namespace

int RunServiceCommand(ServiceCommand command, HostSetup setup, const ServiceChoices& choices) {
    auto services = std::make_shared<RememberingServices>(setup.services.service_manager);
    setup.services.service_manager = services;
    // Every error the handlers tell is a failure of the command.
    bool failed = false;
    setup.show_error = [&failed, show = setup.show_error](std::string_view message) {
        failed = true;
        if (show) show(message);
    };
    const OperatorMessages messages{setup.show_information, setup.show_error};
    const auto clock = setup.services.clock;
    const auto registry = setup.services.registry;
    const std::string executable_path = setup.executable_path;
    TfmHTTPServerMain window(std::move(setup));
    auto tell = [](const std::function<void(std::string_view)>& sink, const std::string& text) {
        if (sink) sink(text);
    };
    const auto failure_status = [&] { return StatusOf(services->LastFailure()); };

    switch (command) {
        case ServiceCommand::kInstall:
            if (!InstallService(*services, messages, OwnServiceDefinition(executable_path, choices)))
                return failure_status();
            SetServiceDescription(*registry, kServiceName, kServiceDescription);
            return 0;
        case ServiceCommand::kUninstall: {
            const int state = services->QueryServiceState(kServiceName).ValueOr(-1);
            bool stopped = true;
            if (state != -1 && state != kStateStopped) {
                const int now = StopAndWait(window, *services, *clock);
                stopped = now == kStateStopped || now == -1;
                if (failed) return failure_status();
            }
            if (!UninstallService(*services, messages, kServiceName)) return failure_status();
            if (!stopped) {
                tell(messages.error,
                     "Service " + Quoted(kServiceName) +
                         " did not stop within 30 seconds; it is removed once it has stopped");
                return kServiceTimedOut;
            }
            return 0;
        }
        case ServiceCommand::kStart: {
            if (!window.Startservice1Click()) return failure_status();
            const int state = WaitForState(*services, *clock, kStateRunning);
            if (state != kStateRunning) {
                // The service reports running once it listens, and stops with its reason when it
                // cannot.
                tell(messages.error,
                     "Service " + Quoted(kServiceName) +
                         (state == kStateStopped ? " stopped while starting" + StopReason(*services)
                                                 : " did not report running within 30 seconds"));
                return state == kStateStopped ? kServiceCommandFailed : kServiceTimedOut;
            }
            tell(messages.information, "Service started successfully");
            return 0;
        }
        case ServiceCommand::kStop: {
            const int state = StopAndWait(window, *services, *clock);
            if (failed) return failure_status();
            // A service uninstalled while it ran is gone once it has stopped.
            if (state != kStateStopped && state != -1) {
                tell(messages.error, "Service " + Quoted(kServiceName) + " did not stop within 30 seconds");
                return kServiceTimedOut;
            }
            tell(messages.information, "Service stopped successfully");
            return 0;
        }
    }
    return kServiceCommandFailed;
}

}  // namespace host
