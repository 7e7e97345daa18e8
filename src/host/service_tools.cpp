// Installing, uninstalling and describing the service.
#include "host/service_tools.h"

#include <optional>
#include <string>

#include "text/text.h"

namespace host {
namespace {

void Tell(const std::function<void(std::string_view)>& sink, const std::string& text) {
    if (sink) sink(text);
}

std::string ServiceKey(std::string_view name) {
    return "SYSTEM\\CurrentControlSet\\Services\\" + std::string(name);
}

constexpr int kFirstRestartMs = 5000;
constexpr int kSecondRestartMs = 30000;
constexpr int kLaterRestartsMs = 5 * 60 * 1000;
constexpr int kFailureCountResetSeconds = 24 * 60 * 60;

}  // namespace

std::optional<std::string> ServiceAccount(std::string_view name) {
    const std::string upper = text::ToUpper(text::Trim(std::string(name)));
    if (upper.empty() || upper == text::ToUpper(kLocalSystemAccount)) return std::string();
    if (upper == text::ToUpper(kVirtualAccount)) return std::string(kVirtualAccount);
    return std::nullopt;
}

platform::ServiceDefinition OwnServiceDefinition(std::string_view executable_path,
                                                 const ServiceChoices& choices) {
    platform::ServiceDefinition service;
    service.name = std::string(kServiceName);
    service.display_name = std::string(kServiceDisplayName);
    service.executable_path = std::string(executable_path);
    if (!choices.http_ini_path.empty()) service.arguments = {"--config", choices.http_ini_path};
    service.account = ServiceAccount(choices.account).value_or("");
    service.restart_delays_ms = {kFirstRestartMs, kSecondRestartMs, kLaterRestartsMs};
    service.reset_seconds = kFailureCountResetSeconds;
    // The program carries the event log's message table itself.
    service.event_message_file = std::string(executable_path);
    return service;
}

bool InstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                    const platform::ServiceDefinition& service) {
    const platform::Result<void> result = services.Install(service);
    if (result.ok()) {
        Tell(messages.information, "Service installed successfully");
        return true;
    }
    // A manager that cannot be opened is a failure to install too, with its own reason.
    Tell(messages.error, "Service \"" + service.name + "\" failed to install with error: \"" +
                             platform::Describe(result.Error()) + "\"");
    return false;
}

bool UninstallService(platform::ServiceManager& services, const OperatorMessages& messages,
                      std::string_view name) {
    const platform::Result<void> result = services.Uninstall(name);
    if (result.ok()) {
        Tell(messages.information, "Service uninstalled successfully");
        return true;
    }
    Tell(messages.error, "Service \"" + std::string(name) + "\" failed to uninstall with error: \"" +
                             platform::Describe(result.Error()) + "\"");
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
