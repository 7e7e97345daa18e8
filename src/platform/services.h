// The service control manager and the process's logon session. On POSIX there is no service
// manager and the process never runs as the system account.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// Where a service control request failed, with the system's text for the error.
struct ServiceResult {
    enum class Failure { kNone, kOpenManager, kOpenService, kControl };
    Failure failure = Failure::kNone;
    std::string error;
    bool ok() const { return failure == Failure::kNone; }
};

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The service's current state (1 stopped, 2 start pending, 3 stop pending, 4 running,
    // 5 continue pending, 6 pause pending, 7 paused), or -1 when it is not installed or cannot be
    // asked; then error says why.
    virtual int QueryServiceState(std::string_view name, std::string* error = nullptr) = 0;
    // The service-specific exit code a stopped service ended with (it reported
    // ERROR_SERVICE_SPECIFIC_ERROR); 0 when it ended otherwise or cannot be asked.
    virtual int ServiceSpecificExitCode(std::string_view name) = 0;
    virtual ServiceResult Start(std::string_view name) = 0;
    virtual ServiceResult Stop(std::string_view name) = 0;
    virtual ServiceResult Pause(std::string_view name) = 0;
    virtual ServiceResult Continue(std::string_view name) = 0;
    // The names of the own-process and interactive services (all, or the active ones), at most
    // 4097 of them, in the order the manager gives them.
    virtual std::vector<std::string> ServiceNames(bool active_only) = 0;

    // Creates the one kind of service this program installs: its own process, interactive with
    // the desktop, started automatically, start errors ignored, run as the local system account,
    // the executable started without arguments. Fails at kOpenManager or kControl (the creation).
    virtual ServiceResult Install(std::string_view name, std::string_view display_name,
                                  std::string_view executable_path) = 0;
    // Deletes the service; a running one goes once it has stopped.
    virtual ServiceResult Uninstall(std::string_view name) = 0;
    // True when the manager reports this very process as the one it started for the service.
    virtual bool StartedThisProcess(std::string_view name) = 0;
};

std::unique_ptr<ServiceManager> MakeSystemServiceManager();

// True when the process token belongs to the LocalSystem logon session (0x3E7): the process
// was started by the service control manager.
bool IsLocalSystemLogon();

// Opens file with the shell's default action, without arguments, in working_folder, in a normal
// window; the result is the shell's: above 32 on success. POSIX starts the file as a program.
int ShellOpen(std::string_view file, std::string_view working_folder);

// Gives the process's working set back to the system where the system supports it (Windows NT
// 5.0 and later); nothing elsewhere.
void TrimWorkingSet();

}  // namespace platform
