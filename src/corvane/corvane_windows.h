// What the last inspection of Corvane's windows found.
#pragma once

#include <array>
#include <cstddef>

#include "platform/windows.h"

namespace corvane {

enum class OnlineState { osUnknown = -1, osOffline = 0, osOnline = 1 };

// The modules whose windows an inspection records, in this order.
enum class WindowModule : std::size_t {
    kCore,
    kSmtpServer,
    kPop3Server,
    kImapServer,
    kSmtpEndToEnd,
    kSmtpRelay,
    kPop3Client,
    kHttpServer,
    kPopPass,
};
inline constexpr std::size_t kWindowModuleCount = 9;

struct CorvaneWindows {
    platform::WindowHandle FrameWindow = 0;
    int InstanceCount = 0;
    OnlineState Online = OnlineState::osUnknown;
    std::array<platform::WindowHandle, kWindowModuleCount> ModuleWindow{};

    platform::WindowHandle& Module(WindowModule module) {
        return ModuleWindow[static_cast<std::size_t>(module)];
    }
    platform::WindowHandle Module(WindowModule module) const {
        return ModuleWindow[static_cast<std::size_t>(module)];
    }
};

}  // namespace corvane
