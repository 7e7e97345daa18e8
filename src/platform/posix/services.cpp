// POSIX has no service control manager, and a process here never runs as the system account.
#include "platform/services.h"

namespace platform {
namespace {

constexpr std::string_view kNoManager = "There is no service control manager on this system.";

class AbsentServiceManager final : public ServiceManager {
public:
    int QueryServiceState(std::string_view, std::string* error) override {
        if (error) *error = std::string(kNoManager);
        return -1;
    }
    int ServiceSpecificExitCode(std::string_view) override { return 0; }
    ServiceResult Start(std::string_view) override { return Absent(); }
    ServiceResult Stop(std::string_view) override { return Absent(); }
    ServiceResult Pause(std::string_view) override { return Absent(); }
    ServiceResult Continue(std::string_view) override { return Absent(); }
    std::vector<std::string> ServiceNames(bool) override { return {}; }
    ServiceResult Install(const ServiceDefinition&) override { return Absent(); }
    ServiceResult Uninstall(std::string_view) override { return Absent(); }
    bool StartedThisProcess(std::string_view) override { return false; }
    unsigned long ServiceProcessId(std::string_view) override { return 0; }

private:
    static ServiceResult Absent() { return {ServiceResult::Failure::kOpenManager, std::string(kNoManager)}; }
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
