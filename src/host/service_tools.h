// The program's own service: its identity, and the tools that install, uninstall and describe it.
// Each tool tells the operator its outcome as a message.
#pragma once

#include <functional>
#include <string_view>

#include "platform/registry.h"
#include "platform/services.h"

namespace host {

inline constexpr std::string_view kServiceName = "HTTPServerForCorvane";
inline constexpr std::string_view kServiceDisplayName = "HTTP Server for Corvane";
inline constexpr std::string_view kServiceDescription = "Web interface for the Corvane MTA";

// Where the operator reads what happened: message boxes, standard output and error, or the
// event log, as the front end decides. A missing one drops its messages.
struct OperatorMessages {
    std::function<void(std::string_view)> information;
    std::function<void(std::string_view)> error;
};

// True when the service was created for executable_path.
bool InstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                    std::string_view name, std::string_view display_name, std::string_view executable_path);
// True when the service was deleted.
bool UninstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                      std::string_view name);
// Writes the Description value of the service's registry key, when the key is there; true when written.
bool SetServiceDescription(platform::Registry& registry, std::string_view name, std::string_view text);

}  // namespace host
