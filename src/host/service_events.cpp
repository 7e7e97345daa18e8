// The service's events and its report at start.
#include "host/service_events.h"

#include <cstdio>

#include "platform/service_host.h"
#include "text/control_characters.h"

namespace host {
namespace {

// How long the first report waits for the listener's bind.
constexpr int kBindWaitMs = 5000;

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

void ReportServiceStart(TfmHTTPServerMain& window, const std::string& http_ini_path,
                        const ServiceEventLog& log) {
    if (!log) return;
    const platform::Files& files = *window.Context().services.files;
    std::string contents;
    std::string why;
    // A missing http.ini means every default; one that is there but cannot be read is a fault.
    if (files.ReadFile(http_ini_path, contents, &why) == platform::ReadStatus::kOpenFailed)
        log(ServiceEvent::kSettingsNotReadable, {files.FullPathName(http_ini_path), why});

    const auto daemon = window.Daemon();
    if (!window.cbActive.Checked || !daemon) {
        if (!files.FolderExists(window.edRoot.Text)) {
            log(ServiceEvent::kWebRootMissing, {window.edRoot.Text, files.FullPathName(http_ini_path)});
        } else {
            // The activation's own last word, such as an error it caught.
            const auto lines = window.RequestLog().Lines();
            log(ServiceEvent::kError, {lines.empty() ? std::string("\"Activate\" is off.") : lines.back()});
        }
        return;
    }
    // The listener does not report a bind failure itself.
    const std::string address = daemon->IP + ":" + std::to_string(daemon->Port);
    if (const auto bound = daemon->WaitListening(kBindWaitMs); bound && *bound != 0) {
        log(ServiceEvent::kListeningFailed, {address, std::to_string(*bound)});
        return;
    }
    if (!window.HttpsNotStarted().empty()) log(ServiceEvent::kHttpsNotStarted, {window.HttpsNotStarted()});
    std::string addresses = address + " (HTTP)";
    if (const auto tls = window.TlsDaemon())
        addresses += " and " + tls->IP + ":" + std::to_string(tls->Port) + " (HTTPS)";
    log(ServiceEvent::kStarted, {addresses});
}

}  // namespace host
