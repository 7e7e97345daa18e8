// Services through the service control manager, and the logon session of the process token.
#include <windows.h>

#include <vector>

#include "platform/services.h"
#include "platform/win32/errors.h"
#include "platform/win32/unique_handle.h"

namespace platform {
namespace {

// The failure of the call that just failed, named for callers that tell the steps apart.
SystemError Failed(std::string_view call) {
    SystemError error = win32::LastError();
    error.call = call;
    return error;
}

constexpr std::string_view kRequestCall = "ControlService";

// The control code for each request; 0 stands for starting the service.
constexpr DWORD kStart = 0;

// Only the rights each request needs, so that an operator granted just those (sc sdset) can use it.
DWORD AccessFor(DWORD control) {
    switch (control) {
        case kStart:
            return SERVICE_START;
        case SERVICE_CONTROL_STOP:
            return SERVICE_STOP;
        default:
            return SERVICE_PAUSE_CONTINUE;
    }
}

Result<void> Control(std::string_view name, DWORD control) {
    const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
    if (!manager.valid()) return Failed(kOpenManagerCall);
    const win32::UniqueServiceHandle service(
        OpenServiceA(manager.get(), std::string(name).c_str(), AccessFor(control)));
    if (!service.valid()) return Failed(kOpenServiceCall);
    SERVICE_STATUS status{};
    const bool done = control == kStart ? StartServiceA(service.get(), 0, nullptr) != FALSE
                                        : ControlService(service.get(), control, &status) != FALSE;
    if (!done) return Failed(control == kStart ? "StartService" : kRequestCall);
    return {};
}

// One argument of a command line as the C runtime splits it again: in quotes when it holds a blank
// or a quote (the manager would otherwise start "C:\Program.exe" for "C:\Program Files\..."), with
// the backslashes before a quote, and before the closing one, doubled.
std::string Quoted(std::string_view argument) {
    if (!argument.empty() && argument.find_first_of(" \t\"") == std::string_view::npos)
        return std::string(argument);
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : argument) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? backslashes * 2 + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, '\\');
    return quoted + '"';
}

std::string EventSourceKey(std::string_view name) {
    return "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + std::string(name);
}

// Event Viewer finds the texts of the source's events in the message file's message table.
void RegisterOwnEventSource(std::string_view name, const std::string& message_file) {
    HKEY created = nullptr;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, EventSourceKey(name).c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_SET_VALUE, nullptr, &created, nullptr) != ERROR_SUCCESS) {
        return;
    }
    const win32::UniqueKey key(created);
    RegSetValueExA(key.get(), "EventMessageFile", 0, REG_EXPAND_SZ,
                   reinterpret_cast<const BYTE*>(message_file.c_str()),
                   static_cast<DWORD>(message_file.size() + 1));
    const DWORD types = EVENTLOG_ERROR_TYPE | EVENTLOG_WARNING_TYPE | EVENTLOG_INFORMATION_TYPE;
    RegSetValueExA(key.get(), "TypesSupported", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&types),
                   sizeof types);
}

void SetRecovery(SC_HANDLE service, const ServiceDefinition& definition) {
    if (definition.restart_delays_ms.empty()) return;
    std::vector<SC_ACTION> actions;
    for (const int delay : definition.restart_delays_ms)
        actions.push_back({SC_ACTION_RESTART, static_cast<DWORD>(delay)});
    SERVICE_FAILURE_ACTIONSA failure{};
    failure.dwResetPeriod = static_cast<DWORD>(definition.reset_seconds);
    failure.cActions = static_cast<DWORD>(actions.size());
    failure.lpsaActions = actions.data();
    ChangeServiceConfig2A(service, SERVICE_CONFIG_FAILURE_ACTIONS, &failure);
    // A stop with an error of its own (a listener that cannot start) counts as a failure too.
    SERVICE_FAILURE_ACTIONS_FLAG on_error_exit{TRUE};
    ChangeServiceConfig2A(service, SERVICE_CONFIG_FAILURE_ACTIONS_FLAG, &on_error_exit);
}

// The listing's one buffer: whatever does not fit in it is never looked at.
constexpr DWORD kListBufferBytes = 147492;

// How long a pending start may go without a process id before it is not ours: 2 s.
constexpr int kProcessIdAttempts = 40;
constexpr DWORD kProcessIdPauseMs = 50;

class SystemServiceManager final : public ServiceManager {
public:
    Result<int> QueryServiceState(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return Failed(kOpenManagerCall);
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_QUERY_STATUS));
        if (!service.valid()) return Failed(kOpenServiceCall);
        SERVICE_STATUS status{};
        if (!QueryServiceStatus(service.get(), &status)) return Failed("QueryServiceStatus");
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

    Result<void> Start(std::string_view name) override { return Control(name, kStart); }
    Result<void> Stop(std::string_view name) override { return Control(name, SERVICE_CONTROL_STOP); }
    Result<void> Pause(std::string_view name) override { return Control(name, SERVICE_CONTROL_PAUSE); }
    Result<void> Continue(std::string_view name) override { return Control(name, SERVICE_CONTROL_CONTINUE); }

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

    Result<void> Install(const ServiceDefinition& definition) override {
        const win32::UniqueServiceHandle manager(
            OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT | SC_MANAGER_CREATE_SERVICE));
        if (!manager.valid()) return Failed(kOpenManagerCall);
        std::string command = Quoted(definition.executable_path);
        for (const auto& argument : definition.arguments)
            command += ' ' + Quoted(argument);
        const char* account = definition.account.empty() ? nullptr : definition.account.c_str();
        const win32::UniqueServiceHandle service(CreateServiceA(
            manager.get(), definition.name.c_str(), definition.display_name.c_str(), SERVICE_CHANGE_CONFIG,
            SERVICE_WIN32_OWN_PROCESS, SERVICE_AUTO_START, SERVICE_ERROR_IGNORE, command.c_str(), nullptr,
            nullptr, nullptr, account, nullptr));
        if (!service.valid()) return Failed("CreateService");
        SetRecovery(service.get(), definition);
        if (!definition.event_message_file.empty())
            RegisterOwnEventSource(definition.name, definition.event_message_file);
        return {};
    }

    Result<void> Uninstall(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return Failed(kOpenManagerCall);
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), DELETE));
        if (!service.valid()) return Failed(kOpenServiceCall);
        if (!DeleteService(service.get())) return Failed("DeleteService");
        RegDeleteKeyA(HKEY_LOCAL_MACHINE, EventSourceKey(name).c_str());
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

    unsigned long ServiceProcessId(std::string_view name) override {
        const win32::UniqueServiceHandle manager(OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT));
        if (!manager.valid()) return 0;
        const win32::UniqueServiceHandle service(
            OpenServiceA(manager.get(), std::string(name).c_str(), SERVICE_QUERY_STATUS));
        if (!service.valid()) return 0;
        SERVICE_STATUS_PROCESS status{};
        DWORD needed = 0;
        if (!QueryServiceStatusEx(service.get(), SC_STATUS_PROCESS_INFO, reinterpret_cast<BYTE*>(&status),
                                  sizeof status, &needed)) {
            return 0;
        }
        return status.dwProcessId;
    }
};

}  // namespace

std::unique_ptr<ServiceManager> MakeSystemServiceManager() {
    return std::make_unique<SystemServiceManager>();
}

bool WaitForProcessExit(unsigned long process_id, int timeout_ms) {
    if (process_id == 0) return true;
    const win32::UniqueHandle process(OpenProcess(SYNCHRONIZE, FALSE, process_id));
    // Gone already, or never was.
    if (!process.valid()) return true;
    return WaitForSingleObject(process.get(), static_cast<DWORD>(timeout_ms)) == WAIT_OBJECT_0;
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
