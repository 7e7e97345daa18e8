// Program entry: a service option, the service, or the interactive program, decided by the
// command line and by who started the process.
#include <cstdio>
#include <string>
#include <vector>

#include "host/console_front_end.h"
#include "host/desktop_front_end.h"
#include "host/service_commands.h"
#include "host/service_mode.h"
#include "platform/console.h"
#include "platform/files.h"
#include "platform/service_host.h"
#include "platform/services.h"
#include "platform/sockets.h"

namespace {

void WriteLine(FILE* stream, std::string_view text) {
    std::fprintf(stream, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stream);
}

int RunInteractive(const host::ConsoleOptions& options, const std::string& executable_path) {
    // Without --console or a console option, the operator window and its tray icon, where there
    // is a desktop (RunDesktop runs the console where there is none).
    if (options.console) {
        platform::AttachToParentConsole();
        return host::RunConsole(options, executable_path);
    }
    return host::RunDesktop(options, executable_path);
}

}  // namespace

int main(int argc, char** argv) {
    const host::ConsoleOptions options =
        host::ParseConsoleOptions(std::vector<std::string>(argv + 1, argv + argc));
    // What only writes and ends answers in the console it was typed in.
    if (!options.error.empty() || options.help || options.version || options.service_command)
        platform::AttachToParentConsole();
    if (!options.error.empty()) {
        std::fprintf(stderr, "corvane-http: %s\n\n%s", options.error.c_str(), host::ConsoleUsage().c_str());
        return 2;
    }
    const std::string executable_path = platform::ExecutablePath();
    if (options.help) {
        std::fputs(host::ConsoleHelp(options, executable_path).c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::puts("corvane-http " CORVANE_HTTP_VERSION);
        return 0;
    }

    if (options.service_command) {
        host::HostSetup setup;
        setup.executable_path = executable_path;
        setup.show_information = [](std::string_view text) { WriteLine(stdout, text); };
        setup.show_error = [](std::string_view text) { WriteLine(stderr, text); };
        host::ServiceChoices choices;
        // The service starts elsewhere than here: in the system's folder.
        if (options.config) choices.http_ini_path = platform::Files().FullPathName(*options.config);
        choices.account = options.account.value_or("");
        return host::RunServiceCommand(*options.service_command, std::move(setup), choices);
    }

    if (!platform::StartSockets().ok()) {
        std::fputs("Error loading Socket interface (ws2_32.dll)!\n", stderr);
        return 1;
    }

    switch (host::DecideStartMode(host::IsSystemAccount(), *platform::MakeSystemServiceManager())) {
        case host::StartMode::kEnd:
            return 0;
        case host::StartMode::kService: {
            const auto served = host::RunService(executable_path, options.config.value_or(""));
            if (served.ok()) return 0;
            // The system account without the manager (a user's tool can start programs there):
            // then this is an interactive start after all.
            if (served.Error().code != platform::kNotStartedByServiceManager) {
                WriteLine(stderr,
                          "corvane-http: the service could not run: " + platform::Describe(served.Error()));
                return 1;
            }
            break;
        }
        case host::StartMode::kInteractive:
            break;
    }
    return RunInteractive(options, executable_path);
}
