// The service control manager and the process's logon session. On POSIX there is no service
// manager and the process never runs as the system account.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.h"

namespace platform {

// A request of a service fails at one of three steps, which its error's call names: opening the
// manager, opening the service (kNotFound: it is not installed), or the request itself (any other
// call). The code is the system's (Windows: 5 access denied, 1060 not installed, ...).
inline constexpr std::string_view kOpenManagerCall = "OpenSCManager";
inline constexpr std::string_view kOpenServiceCall = "OpenService";

// The one kind of service this program installs: its own process (not interactive: services have
// had no desktop since Windows Vista), started automatically, start errors ignored.
struct ServiceDefinition {
    std::string name;
    std::string display_name;
    std::string executable_path;
    std::vector<std::string> arguments;  // after the program on the service's command line
    std::string account;                 // empty: the local system account; no password is given
    // What the manager does when the service fails: restart after each delay in turn, the last
    // for every failure after those; the count starts again after reset_seconds without one.
    std::vector<int> restart_delays_ms;
    int reset_seconds = 0;
    // The file with the message table of the event log source of the service's name; empty: the
    // source is not registered.
    std::string event_message_file;
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The service's current state (1 stopped, 2 start pending, 3 stop pending, 4 running,
    // 5 continue pending, 6 pause pending, 7 paused); it fails when the service is not installed or
    // cannot be asked.
    virtual Result<int> QueryServiceState(std::string_view name) = 0;
    // The service-specific exit code a stopped service ended with (it reported
    // ERROR_SERVICE_SPECIFIC_ERROR); 0 when it ended otherwise or cannot be asked.
    virtual int ServiceSpecificExitCode(std::string_view name) = 0;
    virtual Result<void> Start(std::string_view name) = 0;
    virtual Result<void> Stop(std::string_view name) = 0;
    virtual Result<void> Pause(std::string_view name) = 0;
    virtual Result<void> Continue(std::string_view name) = 0;
    // The names of the own-process and interactive services (all, or the active ones), at most
    // 4097 of them, in the order the manager gives them.
    virtual std::vector<std::string> ServiceNames(bool active_only) = 0;

    // Creates the service, sets its recovery actions and registers its event log source. Fails at
    // opening the manager or at the creation; the rest is done where the system can.
    virtual Result<void> Install(const ServiceDefinition& service) = 0;
    // Deletes the service and its event log source; a running one goes once it has stopped.
    virtual Result<void> Uninstall(std::string_view name) = 0;
    // True when the manager reports this very process as the one it started for the service.
    virtual bool StartedThisProcess(std::string_view name) = 0;
    // The process the service runs in; 0 when it runs in none or cannot be asked.
    virtual unsigned long ServiceProcessId(std::string_view name) = 0;
};

std::unique_ptr<ServiceManager> MakeSystemServiceManager();

// True when the process token belongs to the LocalSystem logon session (0x3E7): the process
// was started by the service control manager.
bool IsLocalSystemLogon();

// Waits until the process has ended, at most timeout_ms; true when it has (or never was).
bool WaitForProcessExit(unsigned long process_id, int timeout_ms);

// Opens file with the shell's default action, without arguments, in working_folder, in a normal
// window; the result is the shell's: above 32 on success. POSIX starts the file as a program.
int ShellOpen(std::string_view file, std::string_view working_folder);

// Gives the process's working set back to the system where the system supports it (Windows NT
// 5.0 and later); nothing elsewhere.
void TrimWorkingSet();

}  // namespace platform
