// POSIX has no service control manager, and a process here never runs as the system account.
#include "platform/services.h"

namespace platform {
namespace {

class AbsentServiceManager final : public ServiceManager {
public:
    int ServiceState(std::string_view, std::string* error) override {
        if (error) *error = "There is no service control manager on this system.";
        return 0;
    }
};

}  // namespace

std::unique_ptr<ServiceManager> MakeSystemServiceManager() {
    return std::make_unique<AbsentServiceManager>();
}

bool IsLocalSystemLogon() {
    return false;
}

}  // namespace platform
