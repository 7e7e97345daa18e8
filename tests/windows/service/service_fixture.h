// The Windows side of the service tests: the program as a child process, and the service control
// manager, the registry and the event log asked directly, never through the code under test.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace test_service {

struct ProgramRun {
    int status = -1;  // -1: it could not be started; -2: it was still running at the time-out
    std::string out;
    std::string err;
};

// Runs program with the arguments, input on its standard input, and collects both outputs.
ProgramRun RunProgram(const std::string& program, const std::vector<std::string>& arguments,
                      std::string_view input = "", int timeout_ms = 60000);

struct ServiceConfig {
    unsigned long type = 0;
    unsigned long start_type = 0;
    unsigned long error_control = 0;
    std::string path;
    std::string account;
    std::string display_name;
};

// Nothing when the service is not installed.
std::optional<ServiceConfig> QueryConfig(std::string_view name);
// The current state (1 stopped ... 7 paused); -1 when the service is not installed.
int ServiceState(std::string_view name);
// How a stopped service ended: the Win32 exit code (1066 for a service-specific one) and the
// service-specific exit code.
struct ServiceExit {
    unsigned long win32 = 0;
    unsigned long service_specific = 0;
};
ServiceExit ExitOf(std::string_view name);
// The process the manager runs the service in; 0 when there is none.
unsigned long ServiceProcess(std::string_view name);
bool WaitForState(std::string_view name, int state, int timeout_ms);
bool WaitForProcessEnd(unsigned long process_id, int timeout_ms);
bool StartThroughManager(std::string_view name);
bool StopThroughManager(std::string_view name);
// Stops the service if it runs, waits for its process to end, and deletes it; a clean slate
// before and after each test, whatever the test left.
void RemoveService(std::string_view name);

std::optional<std::string> MachineString(std::string_view key, std::string_view value_name);
// The system's text for an error code, as FormatMessage gives it, without the line break.
std::string SystemText(unsigned long code);

struct EventEntry {
    unsigned long id = 0;  // as the program reported it, with its severity bits
    int type = 0;          // EVENTLOG_ERROR_TYPE, EVENTLOG_WARNING_TYPE or EVENTLOG_INFORMATION_TYPE
    std::vector<std::string> strings;
};
// The entries written to the event log since the test's Wine server started. Wine keeps no event
// log: it tells of each entry (its type and number) on its "advapi" debug channel and of its
// strings on the "eventlog" one; the test runner sends both channels of the service processes to
// the file that CORVANE_EVENT_LOG names. Nothing when the variable is not set.
std::optional<std::vector<EventEntry>> EventLog();

// The entry's text as Event Viewer shows it: the message of its number in the source's message
// file (the registry's EventMessageFile of the source), its strings put in. Empty when there is
// no such message.
std::string EventText(const std::string& message_file, const EventEntry& entry);

}  // namespace test_service
