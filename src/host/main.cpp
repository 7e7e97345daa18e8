// Program entry: the service or the interactive program, decided by the process's logon session.
#include <cstdio>
#include <string>
#include <vector>

#include "host/console_front_end.h"
#include "host/desktop_front_end.h"
#include "host/main_window.h"
#include "platform/files.h"
#include "platform/services.h"
#include "platform/sockets.h"

int main(int argc, char** argv) {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    // The operator window is the interactive program where there is a desktop; --console asks
    // for the console front end there too.
    const bool console = std::erase(arguments, "--console") > 0;
    const host::ConsoleOptions options = host::ParseConsoleOptions(arguments);
    if (!options.error.empty()) {
        std::fprintf(stderr, "corvane-http: %s\n\n%s", options.error.c_str(), host::ConsoleUsage().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(host::ConsoleUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("corvane-http " CORVANE_HTTP_VERSION);
        return 0;
    }

    if (platform::StartSockets() != 0) {
        std::fputs("Error loading Socket interface (ws2_32.dll)!\n", stderr);
        return 1;
    }

    if (platform::IsLocalSystemLogon()) {
        // Started by the service control manager: run as the service if it is ours.
        if (platform::MakeSystemServiceManager()->QueryServiceState(host::kServiceName) >= 1) {
            std::fputs("corvane-http: service mode is not available in this build.\n", stderr);
            return 1;
        }
        return 0;
    }
    if (console) return host::RunConsole(options, platform::ExecutablePath());
    return host::RunDesktop(options, platform::ExecutablePath());
}
