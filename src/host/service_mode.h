// Service mode: the start-up decision between the service and the interactive program, and the
// service's run, in which the main window object serves without a window until the service stops.
#pragma once

#include <string>
#include <string_view>

#include "host/main_window.h"
#include "host/service_events.h"
#include "platform/result.h"
#include "platform/service_host.h"
#include "platform/services.h"

namespace host {

// True when the process token carries the logon session of the local system account.
bool IsSystemAccount();

// True when the service is installed, so that a process of the system account may run as it.
bool InitServiceMode(platform::ServiceManager& services, std::string_view name);

enum class StartMode {
    kInteractive,
    kService,
    kEnd,  // the system account started us, but our service is not installed
};

StartMode DecideStartMode(bool system_account, platform::ServiceManager& services);

// The service's messages, which no one would see as a box: events of the log.
OperatorMessages ServiceMessages(const ServiceEventLog& log);

// The service's work on its thread: the main window object in service mode, created, activated,
// reported running and serving until the quit message, then destroyed. One that cannot serve says
// why to log and is destroyed at once. setup brings the services and the messages; the
// mode and the quit request are set here. Returns the service-specific exit code: 0 after serving,
// else the ServingFailure.
int ServeAsService(HostSetup setup, platform::ServiceThread& thread, const ServiceEventLog& log);

// Runs the process as the service until the manager stops it, with the http.ini that
// http_ini_path names (empty: found as usual). Fails with error 1063 at once when the manager did
// not start the process.
platform::Result<void> RunService(const std::string& executable_path, const std::string& http_ini_path);

}  // namespace host
