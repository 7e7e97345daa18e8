// Running the process as a service of the service control manager, and the event log where a
// service tells what nobody sees. POSIX has neither, so a process there never runs as a service.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// The service's own thread, as the running service sees it: it waits there for the quit
// message, which the manager's stop request or the program itself posts.
class ServiceThread {
public:
    virtual ~ServiceThread() = default;
    // Tells the manager the service runs: until then it is starting, so that a start that waits
    // for it learns whether it serves.
    virtual void ReportRunning() = 0;
    // Returns once the quit message has arrived; the service then ends its work and returns.
    virtual void WaitForQuit() = 0;
    // Posts the quit message to the service thread; any thread may call it.
    virtual void Quit() = 0;
};

// Connects the process to the service control manager as the service name and runs serve on
// the service's thread, reporting the service starting until serve reports it running, and stopped
// when serve returns: with serve's result as the service-specific exit code when it is not 0, which
// the manager shows as a failure (and its recovery actions apply to). The manager's stop request
// posts the quit message. Fails at once, with the code kNotStartedByServiceManager, when the
// process was not started by the manager.
Result<void> RunAsService(std::string_view name, const std::function<int(ServiceThread&)>& serve);

// ERROR_FAILED_SERVICE_CONTROLLER_CONNECT, the same on every system.
inline constexpr int kNotStartedByServiceManager = 1063;

enum class EventType { kInformation, kWarning, kError };

// Writes one entry to the system's event log (Windows: the Application log) under the source
// name: the event's number in the source's message table and the strings its text takes in.
// POSIX has no event log, and nothing is written.
void WriteEventLog(std::string_view source, EventType type, std::uint32_t event_id,
                   const std::vector<std::string>& strings);

}  // namespace platform
