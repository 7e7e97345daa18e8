// The service's events and its report at start.
#include "host/service_events.h"

#include <cstdio>

#include "platform/service_host.h"
#include "text/control_characters.h"

namespace host {
namespace {

platform::EventType TypeOf(ServiceEvent event) {
    switch (static_cast<std::uint32_t>(event) >> 30) {
        case 3:
            return platform::EventType::kError;
        case 2:
            return platform::EventType::kWarning;
        default:
            return platform::EventType::kInformation;
    }
}

}  // namespace

ServiceEventLog SystemServiceEventLog() {
    return [](ServiceEvent event, const std::vector<std::string>& texts) {
        // One event, one line each, as the log lists keep them: a request cannot write one of its own.
        std::vector<std::string> strings;
        for (const auto& text : texts)
            strings.push_back(text::ShowControlCharacters(text));
        platform::WriteEventLog(kServiceName, TypeOf(event), static_cast<std::uint32_t>(event), strings);
        std::string line = "event " + std::to_string(static_cast<std::uint32_t>(event) & 0xFFFF) + ":";
        for (const auto& text : strings)
            line.append(" ").append(text);
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    };
}

void ReportServiceStarted(const TfmHTTPServerMain& window, const ServiceEventLog& log) {
    if (!log || !window.Daemon()) return;
    const auto& daemon = *window.Daemon();
    std::string addresses = daemon.IP + ":" + std::to_string(daemon.Port) + " (HTTP)";
    if (const auto& tls = window.TlsDaemon())
        addresses += " and " + tls->IP + ":" + std::to_string(tls->Port) + " (HTTPS)";
    log(ServiceEvent::kStarted, {addresses});
}

void ReportServingFailure(const TfmHTTPServerMain& window, const std::string& http_ini_path,
                          const NotListening& failure, const ServiceEventLog& log) {
    if (!log) return;
    const std::string ini = window.Context().services.files->FullPathName(http_ini_path);
    switch (failure.failure) {
        case ServingFailure::kSettings:
            return log(ServiceEvent::kSettingsNotReadable, {ini, failure.line});
        case ServingFailure::kWebRootMissing:
            return log(ServiceEvent::kWebRootMissing, {window.edRoot.Text, ini});
        case ServingFailure::kHttpsNotStarted:
            return log(ServiceEvent::kHttpsNotStarted, {failure.line});
        case ServingFailure::kCannotListen:
            if (!failure.address.empty())
                return log(ServiceEvent::kListeningFailed, {failure.address, std::to_string(failure.error)});
            break;
        case ServingFailure::kBadBindAddress:
        case ServingFailure::kFault:
            break;
    }
    log(ServiceEvent::kError, {failure.line});
}

}  // namespace host
