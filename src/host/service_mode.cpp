// Choosing the mode at start-up, and running as the service.
#include "host/service_mode.h"

#include <exception>

#include "host/http_ini_place.h"
#include "host/listening_report.h"
#include "text/named_error.h"

namespace host {

bool IsSystemAccount() {
    return platform::IsLocalSystemLogon();
}

bool InitServiceMode(platform::ServiceManager& services, std::string_view name) {
    return services.QueryServiceState(name).ValueOr(-1) >= 1;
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

OperatorMessages ServiceMessages(const ServiceEventLog& log) {
    auto entry = [log](ServiceEvent event) {
        return [log, event](std::string_view text) {
            if (log) log(event, {std::string(text)});
        };
    };
    return {entry(ServiceEvent::kInformation), entry(ServiceEvent::kError)};
}

int ServeAsService(HostSetup setup, platform::ServiceThread& thread, const ServiceEventLog& log) {
    setup.is_service_mode = true;
    setup.quit_service = [&thread] { thread.Quit(); };
    const std::string http_ini_path = ChooseHttpIni(setup, *setup.services.files);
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
            ReportServingFailure(window, http_ini_path, failure, log);
            window.FormDestroy();
            return static_cast<int>(failure.failure);
        }
        ReportServiceStarted(window, log);
        thread.ReportRunning();
        thread.WaitForQuit();
        window.FormDestroy();
        if (log) log(ServiceEvent::kStopped, {});
        return 0;
    } catch (const std::exception& error) {
        // Nothing above the service's thread would catch it; the service then stops.
        if (log) {
            log(ServiceEvent::kError, {"Exception " + std::string(text::ClassNameOf(error)) +
                                       " in the service. Error is:\"" + error.what() + "\"."});
        }
        return static_cast<int>(ServingFailure::kFault);
    }
}

platform::Result<void> RunService(const std::string& executable_path, const std::string& http_ini_path) {
    return platform::RunAsService(kServiceName, [&](platform::ServiceThread& thread) {
        const ServiceEventLog log = SystemServiceEventLog();
        const OperatorMessages messages = ServiceMessages(log);
        HostSetup setup;
        setup.executable_path = executable_path;
        setup.http_ini_path = http_ini_path;
        setup.system_http_ini_path = SystemHttpIniPath();
        setup.show_information = messages.information;
        setup.show_error = messages.error;
        return ServeAsService(std::move(setup), thread, log);
    });
}

}  // namespace host
