// POSIX has no service control manager, and a process here never runs as the system account.
#include "platform/services.h"

namespace platform {
namespace {

constexpr std::string_view kNoManager = "There is no service control manager on this system.";

SystemError Absent() {
    return {ErrorKind::kUnsupported, 0, std::string(kNoManager), kOpenManagerCall};
}

class AbsentServiceManager final : public ServiceManager {
public:
    Result<int> QueryServiceState(std::string_view) override { return Absent(); }
    int ServiceSpecificExitCode(std::string_view) override { return 0; }
    Result<void> Start(std::string_view) override { return Absent(); }
    Result<void> Stop(std::string_view) override { return Absent(); }
    Result<void> Pause(std::string_view) override { return Absent(); }
    Result<void> Continue(std::string_view) override { return Absent(); }
    std::vector<std::string> ServiceNames(bool) override { return {}; }
    Result<void> Install(const ServiceDefinition&) override { return Absent(); }
    Result<void> Uninstall(std::string_view) override { return Absent(); }
    bool StartedThisProcess(std::string_view) override { return false; }
    unsigned long ServiceProcessId(std::string_view) override { return 0; }
};

}  // namespace

std::unique_ptr<ServiceManager> MakeSystemServiceManager() {
    return std::make_unique<AbsentServiceManager>();
}

bool IsLocalSystemLogon() {
    return false;
}

bool WaitForProcessExit(unsigned long, int) {
    return true;
}

}  // namespace platform
