// Choosing the mode at start-up, and running as the service.
#include "host/service_mode.h"

#include <cstdio>
#include <exception>

#include "host/listening_report.h"
#include "text/named_error.h"

namespace host {
namespace {

void WriteStandardError(std::string_view text) {
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

}  // namespace

bool IsSystemAccount() {
    return platform::IsLocalSystemLogon();
}

bool InitServiceMode(platform::ServiceManager& services, std::string_view name) {
    return services.QueryServiceState(name) >= 1;
}

// Windows starts a service in the system account's logon session (0x3E7), where a user's program
// never runs, so the token tells. Wine gives every process the logon id 0:0, so there it cannot;
// the manager can: while a start is pending, our service's status names the process it created.
// That is asked first on both, and no user's program ever matches it, so an interactive start
// never calls the dispatcher, which under Wine waits 10 s before it fails and could take over the
// connection meant for a start then pending. The system account keeps the token's rule for a start
// that the status does not name as ours.
StartMode DecideStartMode(bool system_account, platform::ServiceManager& services) {
    if (services.StartedThisProcess(kServiceName)) return StartMode::kService;
    if (!system_account) return StartMode::kInteractive;
    return InitServiceMode(services, kServiceName) ? StartMode::kService : StartMode::kEnd;
}

OperatorMessages ServiceMessages() {
    auto entry = [](platform::EventType type) {
        return [type](std::string_view text) {
            platform::WriteEventLog(kServiceName, type, text);
            WriteStandardError(text);
        };
    };
    return {entry(platform::EventType::kInformation), entry(platform::EventType::kError)};
}

int ServeAsService(HostSetup setup, platform::ServiceThread& thread) {
    setup.is_service_mode = true;
    setup.quit_service = [&thread] { thread.Quit(); };
    const auto show_error = setup.show_error;
    if (setup.show_information) setup.show_information("Starting service " + std::string(kServiceName));
    try {
        TfmHTTPServerMain window(std::move(setup));
        window.FormCreate();
        // A service that cannot serve stops with its reason, so that the manager shows it failed
        // and its recovery actions apply; the reason goes where an administrator looks.
        const ListeningCheck check = CheckListening(window);
        if (check.state != ListeningCheck::State::kListening) {
            const NotListening failure =
                check.state == ListeningCheck::State::kFailed
                    ? check.failure
                    : NotListening{ServingFailure::kCannotListen, "Not listening.", "not activated"};
            if (show_error && failure.failure != ServingFailure::kSettings) show_error(failure.line);
            window.FormDestroy();
            return static_cast<int>(failure.failure);
        }
        thread.ReportRunning();
        thread.WaitForQuit();
        window.FormDestroy();
        return 0;
    } catch (const std::exception& error) {
        // Nothing above the service's thread would catch it; the service then stops.
        if (show_error) {
            show_error("Exception " + std::string(text::ClassNameOf(error)) + " in the service. Error is:\"" +
                       error.what() + "\".");
        }
        return static_cast<int>(ServingFailure::kFault);
    }
}

platform::Result<std::monostate> RunService(const std::string& executable_path) {
    return platform::RunAsService(kServiceName, [&](platform::ServiceThread& thread) {
        const OperatorMessages messages = ServiceMessages();
        HostSetup setup;
        setup.executable_path = executable_path;
        setup.show_information = messages.information;
        setup.show_error = messages.error;
        return ServeAsService(std::move(setup), thread);
    });
}

}  // namespace host
