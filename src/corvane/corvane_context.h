// The process-wide Corvane records and the services that reach them, handed around by reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "corvane/corvane_settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "text/log_list.h"

namespace corvane {

struct CorvaneContext {
    CorvaneContext(platform::Files& files_in, const platform::Registry& registry_in,
                   const platform::Clock& clock_in, text::LogList& session_list_in)
        : files(files_in), registry(registry_in), clock(clock_in), session_list(session_list_in) {}

    platform::Files& files;
    const platform::Registry& registry;
    const platform::Clock& clock;
    text::LogList& session_list;

    int LogCut = 64000;  // bytes read from the end of a log file when a log is shown
    // [Protocols] of corvane.ini as bits of kProtocolLetters; rewritten as a whole by each status request.
    std::atomic<std::uint16_t> LoadedProtocols{0};

    // Corvane's settings as last read. The record is never changed in place but replaced as a
    // whole, so a request keeps one consistent view while an activation reads them again.
    std::shared_ptr<const CorvaneSettings> Settings() const {
        std::lock_guard lock(settings_mutex_);
        return settings_;
    }
    void SetSettings(CorvaneSettings settings) {
        auto replacement = std::make_shared<const CorvaneSettings>(std::move(settings));
        std::lock_guard lock(settings_mutex_);
        settings_ = std::move(replacement);
    }
    // Replaces the record by a changed copy (start-up and activation only).
    template <typename Change>
    void UpdateSettings(Change change) {
        CorvaneSettings settings = *Settings();
        change(settings);
        SetSettings(std::move(settings));
    }

private:
    mutable std::mutex settings_mutex_;
    std::shared_ptr<const CorvaneSettings> settings_ = std::make_shared<const CorvaneSettings>();
};

// Appends one line to the session list; with_host puts HostName and ": " before it.
void LogMessage(CorvaneContext& context, std::string_view message, bool with_host);

}  // namespace corvane
