// The process-wide Corvane records and the services that reach them, handed around by reference.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "corvane/corvane_settings.h"
#include "corvane/corvane_windows.h"
#include "corvane/file_texts.h"
#include "corvane/machine.h"
#include "text/log_list.h"

namespace corvane {

class TPipeClientWrapper;

struct CorvaneContext {
    CorvaneContext(Machine machine_in, text::LogList& session_list_in)
        : machine(std::move(machine_in)), session_list(session_list_in) {}

    Machine machine;
    text::LogList& session_list;
    // Corvane's command interface, when the host made one.
    TPipeClientWrapper* pipe = nullptr;

    // What the last window inspection found, which the next one starts from; only the inspection
    // itself touches it.
    struct WindowRecord {
        std::mutex mutex;
        CorvaneWindows last;
        // Where no program has windows, that Corvane's are missing is said once per activation.
        bool missing_said = false;
    } window_record;
    // The frame window Corvane reported over the pipe (command 104); 0 while the pipe is down.
    std::atomic<platform::WindowHandle> PipeFrameWindow{0};

    // One alias creation at a time: each rewrites the whole alias file from what it read.
    std::mutex alias_mutex;

    // The small files the pages read on every request, read again only when changed.
    static constexpr std::size_t kFileTextBytes = std::size_t{4} << 20;
    FileTexts texts{kFileTextBytes};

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

    // The service found by the last successful search for Corvane's service.
    std::string CorvaneServiceName() const {
        std::lock_guard lock(service_name_mutex_);
        return service_name_;
    }
    void SetCorvaneServiceName(std::string name) {
        std::lock_guard lock(service_name_mutex_);
        service_name_ = std::move(name);
    }

private:
    mutable std::mutex service_name_mutex_;
    std::string service_name_;
    mutable std::mutex settings_mutex_;
    std::shared_ptr<const CorvaneSettings> settings_ = std::make_shared<const CorvaneSettings>();
};

// Appends one line to the session list; with_host puts HostName and ": " before it.
void LogMessage(CorvaneContext& context, std::string_view message, bool with_host);

}  // namespace corvane
