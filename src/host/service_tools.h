// The program's own service: its identity, and the tools that install, uninstall and describe it.
// Each tool tells the operator its outcome as a message.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "host/product.h"
#include "platform/registry.h"
#include "platform/services.h"

namespace host {

inline constexpr std::string_view kServiceName = "HTTPServerForCorvane";
inline constexpr std::string_view kServiceDisplayName = kProductName;
inline constexpr std::string_view kServiceDescription = "Web interface for the Corvane MTA";
// The service's own virtual account, the one account but the local system that it may run as.
inline constexpr std::string_view kVirtualAccount = "NT SERVICE\\HTTPServerForCorvane";
inline constexpr std::string_view kLocalSystemAccount = "LocalSystem";

// Where the operator reads what happened: message boxes, standard output and error, or the
// event log, as the front end decides. A missing one drops its messages.
struct OperatorMessages {
    std::function<void(std::string_view)> information;
    std::function<void(std::string_view)> error;
};

// What an installer may choose of the service.
struct ServiceChoices {
    std::string http_ini_path;  // given to the service as --config; empty: found as usual
    std::string account;        // kVirtualAccount, or empty (or kLocalSystemAccount): the local system
};

// The account as the service manager is given it (empty for the local system account), or
// nothing when the name is neither of the two the service may run as. Letter case does not matter.
std::optional<std::string> ServiceAccount(std::string_view name);

// The service of executable_path: identity, choices, recovery (restart after 5 s, 30 s, then every
// 5 minutes; the count starts again after a day without a failure) and its event log source.
platform::ServiceDefinition OwnServiceDefinition(std::string_view executable_path,
                                                 const ServiceChoices& choices);

// True when the service was created.
bool InstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                    const platform::ServiceDefinition& service);
// True when the service was deleted.
bool UninstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                      std::string_view name);
// Writes the Description value of the service's registry key, when the key is there; true when written.
bool SetServiceDescription(platform::Registry& registry, std::string_view name, std::string_view text);

}  // namespace host
