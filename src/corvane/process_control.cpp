// Driving Corvane's process.
#include "corvane/process_control.h"

#include <cstdio>

#include "corvane/command_pipe.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxCommand = 255;

// The menu command of each command when Corvane runs as a program; -1 start, -2 restart.
std::optional<int> CodeOf(std::string_view command) {
    if (command == "exit") return 111;
    if (command == "restart") return -2;
    if (command == "start") return -1;
    if (command == "offline") return 320;
    if (command == "online") return 321;
    return std::nullopt;
}

// Whether the request failed at opening the manager or the service, not at the request itself.
bool FailedToOpen(const platform::SystemError& error) {
    return error.call == platform::kOpenManagerCall || error.call == platform::kOpenServiceCall;
}

void ReportOpenFailure(CorvaneContext& context, std::string_view name, const platform::SystemError& error) {
    const std::string why = platform::Describe(error);
    if (error.call == platform::kOpenManagerCall) {
        ShowMessage(context, "Failed to open service manager. Error message is " + why);
    } else {
        ShowMessage(context, "Failed to open service " + std::string(name) + ". Error message is " + why);
    }
}

void StartCorvane(CorvaneContext& context, const CorvaneSettings& settings, bool use_loader) {
    const std::string& dir = settings.CorvaneDir;
    if (use_loader) {
        if (context.machine.shell_open(dir + "loader.exe", dir) <= 32) {
            LogMessage(context, "Failed to start Corvane using loader.exe ", false);
        }
        return;
    }
    if (IsCorvaneServiceInstalled(context, settings)) {
        if (StartServiceByName(context, context.CorvaneServiceName())) return;
        LogMessage(context, "Failed to start Corvane service, trying application mode", false);
    }
    if (context.machine.shell_open(dir + "Corvane.exe", dir) <= 32)
        LogMessage(context, "Failed to start Corvane.exe", false);
}

void ExecuteForService(CorvaneContext& context, std::string_view command) {
    const std::string name = context.CorvaneServiceName();
    if (command == "exit") {
        StopServiceByName(context, name);
    } else if (command == "restart") {
        StopServiceByName(context, name);
        bool stopped = false;
        for (int poll = 0; poll < 50 && !stopped; ++poll) {
            context.machine.clock.Sleep(100);
            if (QueryServiceState(context, name) == 1) {
                context.machine.clock.Sleep(500);
                stopped = true;
            }
        }
        if (!stopped || !StartServiceByName(context, name)) {
            LogMessage(context, "Failed to restart Corvane service", false);
        }
    } else if (command == "offline") {
        if (!PauseServiceByName(context, name)) LogMessage(context, "Failed to put Corvane offline", false);
    } else if (command == "online") {
        if (!ContinueServiceByName(context, name)) LogMessage(context, "Failed to put Corvane online", false);
    } else {
        LogMessage(context, "Unknown command", false);
    }
}

}  // namespace

void ShowMessage(CorvaneContext& context, std::string_view text) {
    if (context.machine.show_message) {
        context.machine.show_message(text);
        return;
    }
    std::fprintf(stderr, "%.*s\n", static_cast<int>(text.size()), text.data());
    std::fflush(stderr);
}

int QueryServiceState(CorvaneContext& context, std::string_view name) {
    return context.machine.services.QueryServiceState(name).ValueOr(-1);
}

bool StartServiceByName(CorvaneContext& context, std::string_view name) {
    const platform::Result<void> result = context.machine.services.Start(name);
    if (result.ok()) return true;
    if (FailedToOpen(result.Error())) {
        ReportOpenFailure(context, name, result.Error());
    } else {
        ShowMessage(context, "Failed to start service " + std::string(name) + ". error message is " +
                                 platform::Describe(result.Error()));
    }
    return false;
}

void StopServiceByName(CorvaneContext& context, std::string_view name) {
    const platform::Result<void> result = context.machine.services.Stop(name);
    if (result.ok()) return;
    if (FailedToOpen(result.Error())) {
        ReportOpenFailure(context, name, result.Error());
    } else {
        ShowMessage(context, "Failed to stop service " + std::string(name) + ". Error message is " +
                                 platform::Describe(result.Error()));
    }
}

bool PauseServiceByName(CorvaneContext& context, std::string_view name) {
    return context.machine.services.Pause(name).ok();
}

bool ContinueServiceByName(CorvaneContext& context, std::string_view name) {
    return context.machine.services.Continue(name).ok();
}

std::string ServiceImagePath(const CorvaneContext& context, std::string_view name) {
    const auto path = context.machine.registry.ReadMachineString(
        "SYSTEM\\CurrentControlSet\\Services\\" + std::string(name), "ImagePath");
    if (!path) return {};
    return path->substr(0, path->find(" -"));
}

std::optional<std::string> FindServiceByImagePath(CorvaneContext& context, bool active_only,
                                                  std::string_view path) {
    const std::string wanted = text::ToUpper(path);
    for (const auto& name : context.machine.services.ServiceNames(active_only)) {
        if (text::ToUpper(ServiceImagePath(context, name)) == wanted) return name;
    }
    return std::nullopt;
}

namespace {

bool FindCorvaneService(CorvaneContext& context, const CorvaneSettings& settings, bool active_only) {
    if (settings.CorvaneDir.empty()) return false;
    const auto name = FindServiceByImagePath(context, active_only, settings.CorvaneDir + "corvane.exe");
    if (!name) return false;
    context.SetCorvaneServiceName(*name);
    return true;
}

}  // namespace

bool IsCorvaneServiceRunning(CorvaneContext& context, const CorvaneSettings& settings) {
    return FindCorvaneService(context, settings, true);
}

bool IsCorvaneServiceInstalled(CorvaneContext& context, const CorvaneSettings& settings) {
    return FindCorvaneService(context, settings, false);
}

void SendCommandToWindow(CorvaneContext& context, platform::WindowHandle window, int code,
                         std::string_view command) {
    if (code == 0) return;
    context.machine.windows.PostMenuCommand(window, code);
    LogMessage(context, std::string(command) + " command sent to Corvane", false);
}

ChangeOutcome ExecuteAdminCommand(CorvaneContext& context, const CorvaneSettings& settings,
                                  std::string_view command_in, bool use_loader,
                                  platform::WindowHandle frame_window) {
    const std::string command = text::CutTo(command_in, kMaxCommand);
    const std::string received = "Admin command " + command + " received";
    if (IsCorvaneServiceRunning(context, settings)) {
        LogMessage(context, received, false);
        ExecuteForService(context, command);
        return ChangeOutcome::kDone;
    }
    TPipeClientWrapper* pipe = context.pipe;
    const bool pipe_up = pipe && pipe->Connected();
    if (pipe_up && command == "exit") {
        LogMessage(context, received, false);
        const auto id = TPipeClientWrapper::NewRequestId();
        pipe->SendCommand(kCommandShutdown, id);
        const auto reply = pipe->WaitReply(id);
        if (!reply) {
            LogMessage(context, "Command exit " + std::string(kSentNotConfirmed), true);
            return ChangeOutcome::kUnconfirmed;
        }
        LogMessage(context, *reply, true);
        return ChangeOutcome::kDone;
    }
    const auto code = CodeOf(command);
    if (!code) {
        LogMessage(context, "Unknown command (" + command + ")", false);
        return ChangeOutcome::kFailed;
    }
    LogMessage(context, received, false);
    if (*code > 0) {
        SendCommandToWindow(context, frame_window, *code, command);
        return ChangeOutcome::kDone;
    }
    if (*code == -2) {
        if (pipe_up) {
            pipe->SendCommand(kCommandShutdown,
                              TPipeClientWrapper::NewRequestId());  // the reply is not awaited
        } else {
            SendCommandToWindow(context, frame_window, 111, command);
        }
        context.machine.clock.Sleep(1000);
    }
    StartCorvane(context, settings, use_loader);
    return ChangeOutcome::kDone;
}

}  // namespace corvane
