// The service control manager and the process's logon session. On POSIX there is no service
// manager and the process never runs as the system account.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

class ServiceManager {
public:
    virtual ~ServiceManager() = default;
    // The service's current state (1 stopped, 2 start pending, 3 stop pending, 4 running,
    // 5 continue pending, 6 pause pending, 7 paused), or 0 when it is not installed or cannot be
    // asked; then error says why.
    virtual int ServiceState(std::string_view name, std::string* error = nullptr) = 0;
};

std::unique_ptr<ServiceManager> MakeSystemServiceManager();

// True when the process token belongs to the LocalSystem logon session (0x3E7): the process
// was started by the service control manager.
bool IsLocalSystemLogon();

}  // namespace platform
