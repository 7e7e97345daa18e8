// The machine's services through which the server reaches Corvane's installation and process.
#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/windows.h"

namespace corvane {

struct Machine {
    platform::Files& files;
    const platform::Registry& registry;
    const platform::Clock& clock;
    // Corvane's process: its windows and its service.
    platform::WindowSystem& windows;
    platform::ServiceManager& services;
    // Starts a program as the shell would (tests watch it); the result is the shell's.
    std::function<int(std::string_view file, std::string_view folder)> shell_open = platform::ShellOpen;
    // A message box for the operator; standard error when none is given.
    std::function<void(std::string_view text)> show_message = {};
};

// The system's own windows and service manager beside the files, registry and clock given, for a
// program that only reads Corvane's installation.
class SystemMachine {
public:
    SystemMachine(platform::Files& files, const platform::Registry& registry, const platform::Clock& clock)
        : files_(files), registry_(registry), clock_(clock) {}

    Machine machine() const { return {files_, registry_, clock_, *windows_, *services_}; }

private:
    platform::Files& files_;
    const platform::Registry& registry_;
    const platform::Clock& clock_;
    std::unique_ptr<platform::WindowSystem> windows_ = platform::MakeSystemWindows();
    std::unique_ptr<platform::ServiceManager> services_ = platform::MakeSystemServiceManager();
};

}  // namespace corvane
