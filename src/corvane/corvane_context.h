// The process-wide Corvane records and the services that reach them, handed around by reference.
#pragma once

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

    CorvaneSettings settings;
    int LogCut = 64000;  // bytes read from the end of a log file when a log is shown
};

// Appends one line to the session list; with_host puts HostName and ": " before it.
void LogMessage(CorvaneContext& context, std::string_view message, bool with_host);

}  // namespace corvane
