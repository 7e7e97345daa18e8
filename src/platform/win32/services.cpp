// Services through the service control manager, and the logon session of the process token.
#include <windows.h>

#include <vector>

#include "platform/services.h"
#include "platform/win32/system_message.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

ServiceResult Failed(ServiceResult::Failure failure) {
    return {failure, win32::SystemMessage(GetLastError())};
}

// The control code for each request; 0 stands for starting the service.
constexpr DWORD kStart = 0;

ServiceResult Control(std::string_view name, DWORD control) {
    const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
    if (!manager.valid()) return Failed(ServiceResult::Failure::kOpenManager);
    const win32::UniqueServiceHandle service(
        OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_ALL_ACCESS));
    if (!service.valid()) return Failed(ServiceResult::Failure::kOpenService);
    SERVICE_STATUS status{};
    const bool done = control == kStart ? StartServiceA(service.get(), 0, nullptr) != FALSE
                                        : ControlService(service.get(), control, &status) != FALSE;
    if (!done) return Failed(ServiceResult::Failure::kControl);
    return {};
}

// The listing's one buffer: whatever does not fit in it is never looked at.
constexpr DWORD kListBufferBytes = 147492;

// How long a pending start may go without a process id before it is not ours: 2 s.
constexpr int kProcessIdAttempts = 40;
constexpr DWORD kProcessIdPauseMs = 50;

class SystemServiceManager final : public ServiceManager {
public:
    int QueryServiceState(std::string_view name, std::string* error) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return Unknown(error);
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_QUERY_STATUS));
        if (!service.valid()) return Unknown(error);
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service.get(), &status)) return Unknown(error);
        return static_cast<int>(status.dwCurrentState);
    }

    int ServiceSpecificExitCode(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return 0;
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_QUERY_STATUS));
        SERVICE_STATUS status{};
        if (!service.valid() || !QueryServiceStatus(service.get(), &status)) return 0;
        return status.dwWin32ExitCode == ERROR_SERVICE_SPECIFIC_ERROR
                   ? static_cast<int>(status.dwServiceSpecificExitCode)
                   : 0;
    }

    ServiceResult Start(std::string_view name) override { return Control(name, kStart); }
    ServiceResult Stop(std::string_view name) override { return Control(name, SERVICE_CONTROL_STOP); }
    ServiceResult Pause(std::string_view name) override { return Control(name, SERVICE_CONTROL_PAUSE); }
    ServiceResult Continue(std::string_view name) override { return Control(name, SERVICE_CONTROL_CONTINUE); }

    std::vector<std::string> ServiceNames(bool active_only) override {
        std::vector<std::string> names;
        const win32::UniqueServiceHandle manager(
            OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ENUMERATE_SERVICE));
        if (!manager.valid()) return names;
        // Whole records, so the buffer is aligned for the pointers in them.
        std::vector<ENUM_SERVICE_STATUSA> buffer(kListBufferBytes / sizeof(ENUM_SERVICE_STATUSA) + 1);
        DWORD needed = 0;
        DWORD returned = 0;
        DWORD resume = 0;
        // More than fits fails with ERROR_MORE_DATA, and what fit is still there.
        if (!EnumServicesStatusA(manager.get(), SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS,
                                 active_only ? SERVICE_ACTIVE : SERVICE_STATE_ALL, buffer.data(),
                                 kListBufferBytes, &needed, &returned, &resume) &&
            GetLastError() != ERROR_MORE_DATA) {
            return names;
        }
        names.reserve(returned);
        for (DWORD i = 0; i < returned; ++i)
            names.emplace_back(buffer[i].lpServiceName);
        return names;
    }

    ServiceResult Install(std::string_view name, std::string_view display_name,
                          std::string_view executable_path) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager.valid()) return Failed(ServiceResult::Failure::kOpenManager);
        // The manager splits an unquoted path at its first blank and would start whatever program
        // that leaves (C:\Program.exe for C:\Program Files\...), so such a path goes in quotes.
        std::string command(executable_path);
        if (command.find(' ') != std::string::npos) command = '"' + command + '"';
        const win32::UniqueServiceHandle service(CreateServiceA(
            manager.get(), std::string(name).c_str(), std::string(display_name).c_str(), SERVICE_START,
            SERVICE_WIN32_OWN_PROCESS | SERVICE_INTERACTIVE_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_IGNORE,
            command.c_str(), nullptr, nullptr, nullptr, nullptr, nullptr));
        if (!service.valid()) return Failed(ServiceResult::Failure::kControl);
        return {};
    }

    ServiceResult Uninstall(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_ALL_ACCESS));
        if (!manager.valid()) return Failed(ServiceResult::Failure::kOpenManager);
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), DELETE));
        if (!service.valid()) return Failed(ServiceResult::Failure::kOpenService);
        if (!DeleteService(service.get())) return Failed(ServiceResult::Failure::kControl);
        return {};
    }

    bool StartedThisProcess(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return false;
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_QUERY_STATUS));
        if (!service.valid()) return false;
        // The manager notes the process it creates while the start is pending; should the new
        // process ask before it has, the id is still 0 for a moment.
        for (int attempt = 0; attempt < kProcessIdAttempts; ++attempt) {
            SERVICE_STATUS_PROCESS status{};
            DWORD needed = 0;
            if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                      sizeof status, &needed)) {
                return false;
            }
            if (status.dwProcessId == GetCurrentProcessId()) return true;
            if (status.dwProcessId != 0 || status.dwCurrentState != SERVICE_START_PENDING) return false;
            Sleep(kProcessIdPauseMs);
        }
        return false;
    }

private:
    static int Unknown(std::string* error) {
        if (error) *error = win32::SystemMessage(GetLastError());
        return -1;
    }
};

}  // namespace

std::unique_ptr<ServiceManager> MakeSystemServiceManager() {
    return std::make_unique<SystemServiceManager>();
}

bool IsLocalSystemLogon() {
    HANDLE opened = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened)) return false;
    const win32::UniqueHandle token(opened);
    TOKEN_STATISTICS statistics{};
    DWORD length = 0;
    const bool ok =
        GetTokenInformation(token.get(), TokenStatistics, &statistics, sizeof statistics, &length) != FALSE;
    // SYSTEM_LUID: the session the service control manager starts LocalSystem services in.
    return ok && statistics.AuthenticationId.LowPart == 0x3E7 && statistics.AuthenticationId.HighPart == 0;
}

}  // namespace platform
