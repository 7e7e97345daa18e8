// The events the service writes to the event log, each with a number of its own in the message
// table that the program carries (resources/service-events.mc), so that Event Viewer shows their
// texts; and the reports of what the service does once it has started.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/main_window.h"

namespace host {

// The numbers as the message table has them: the severity in the top bits, Event Viewer's "Event
// ID" in the low 16.
enum class ServiceEvent : std::uint32_t {
    kStarted = 0x40000001,              // %1: the addresses it listens on
    kStopped = 0x40000002,              //
    kListeningFailed = 0xC0000003,      // %1: the address and port, %2: the Windows Sockets error
    kWebRootMissing = 0xC0000004,       // %1: the folder, %2: the http.ini that names it
    kHttpsNotStarted = 0xC0000005,      // %1: why
    kSettingsNotReadable = 0xC0000006,  // %1: the http.ini, %2: why
    kInformation = 0x40000064,          // %1: a message the program would otherwise show in a box
    kError = 0xC0000065,                // %1: the same for an error
};

// Where the service's events go: the event log in the service, a list in tests.
using ServiceEventLog = std::function<void(ServiceEvent event, const std::vector<std::string>& strings)>;

// The system's event log under the service's name, and standard error (its strings, one line).
ServiceEventLog SystemServiceEventLog();

// Where the service listens, once it does.
void ReportServiceStarted(const TfmHTTPServerMain& window, const ServiceEventLog& log);
// Why it does not serve, as the event of that kind.
void ReportServingFailure(const TfmHTTPServerMain& window, const std::string& http_ini_path,
                          const NotListening& failure, const ServiceEventLog& log);

}  // namespace host
