// Installing, uninstalling and describing the service.
#include "host/service_tools.h"

#include <string>

namespace host {
namespace {

void Tell(const std::function<void(std::string_view)>& sink, const std::string& text) {
    if (sink) sink(text);
}

std::string ServiceKey(std::string_view name) {
    return "SYSTEM\\CurrentControlSet\\Services\\" + std::string(name);
}

}  // namespace

bool InstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                    std::string_view name, std::string_view display_name, std::string_view executable_path) {
    const platform::ServiceResult result = services.Install(name, display_name, executable_path);
    if (result.ok()) {
        Tell(messages.information, "Service installed successfully");
        return true;
    }
    // A manager that cannot be opened is a failure to install too, with its own reason.
    Tell(messages.error,
         "Service \"" + std::string(name) + "\" failed to install with error: \"" + result.error + "\"");
    return false;
}

bool UninstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                      std::string_view name) {
    const platform::ServiceResult result = services.Uninstall(name);
    if (result.ok()) {
        Tell(messages.information, "Service uninstalled successfully");
        return true;
    }
    Tell(messages.error,
         "Service \"" + std::string(name) + "\" failed to uninstall with error: \"" + result.error + "\"");
    return false;
}

bool SetServiceDescription(platform::Registry& registry, std::string_view name, std::string_view text) {
    const std::string key = ServiceKey(name);
    // Every installed service's key names its program; without one there is no service to describe,
    // and the key is not created for it.
    if (!registry.ReadMachineString(key, "ImagePath")) return false;
    return registry.WriteMachineString(key, "Description", text);
}

}  // namespace host
