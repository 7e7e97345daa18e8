// Service states from the service control manager, and the logon session of the process token.
#include <windows.h>

#include "platform/services.h"
#include "platform/win32/system_message.h"

namespace platform {
namespace {

class SystemServiceManager final : public ServiceManager {
public:
    int ServiceState(std::string_view name, std::string* error) override {
        const SC_HANDLE manager = OpenSCManagerA(nullptr, nullptr, SC_MANAGER_CONNECT);
        if (manager == nullptr) return Failed(error);
        const SC_HANDLE service = OpenServiceA(manager, std::string(name).c_str(), SERVICE_QUERY_STATUS);
        if (service == nullptr) {
            const int result = Failed(error);
            CloseServiceHandle(manager);
            return result;
        }
        SERVICE_STATUS status{};
        const bool queried = QueryServiceStatus(service, &status) != FALSE;
        const int result = queried ? static_cast<int>(status.dwCurrentState) : Failed(error);
        CloseServiceHandle(service);
        CloseServiceHandle(manager);
        return result;
    }

private:
    static int Failed(std::string* error) {
        if (error) *error = win32::SystemMessage(GetLastError());
        return 0;
    }
};

}  // namespace

std::unique_ptr<ServiceManager> MakeSystemServiceManager() {
    return std::make_unique<SystemServiceManager>();
}

bool IsLocalSystemLogon() {
    HANDLE token = nullptr;
    if (!OpenProcessToken(GetCurrentProcess(), TOKEN_QUERY, &token)) return false;
    TOKEN_STATISTICS statistics{};
    DWORD length = 0;
    const bool ok =
        GetTokenInformation(token, TokenStatistics, &statistics, sizeof statistics, &length) != FALSE;
    CloseHandle(token);
    // SYSTEM_LUID: the session the service control manager starts LocalSystem services in.
    return ok && statistics.AuthenticationId.LowPart == 0x3E7 && statistics.AuthenticationId.HighPart == 0;
}

}  // namespace platform
