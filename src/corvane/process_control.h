// Shutting Corvane down, restarting, starting it, and putting it offline or online: through its
// service when it runs as one, else through its command pipe or menu commands to its frame window.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/command_pipe.h"
#include "corvane/corvane_context.h"

namespace corvane {

// The service-control toolkit; failures of start and stop show the operator a message box.
int QueryServiceState(CorvaneContext& context, std::string_view name);
bool StartServiceByName(CorvaneContext& context, std::string_view name);
void StopServiceByName(CorvaneContext& context, std::string_view name);
bool PauseServiceByName(CorvaneContext& context, std::string_view name);
bool ContinueServiceByName(CorvaneContext& context, std::string_view name);
// ImagePath of the service in the registry, up to its first " -"; empty when the key cannot be read.
std::string ServiceImagePath(const CorvaneContext& context, std::string_view name);
// The first own-process or interactive service (active ones, or all) whose image path is path.
std::optional<std::string> FindServiceByImagePath(CorvaneContext& context, bool active_only,
                                                  std::string_view path);

// True when Corvane's corvane.exe runs (or is installed) as a service; the service's name then
// becomes CorvaneServiceName.
bool IsCorvaneServiceRunning(CorvaneContext& context, const CorvaneSettings& settings);
bool IsCorvaneServiceInstalled(CorvaneContext& context, const CorvaneSettings& settings);

// Posts the menu command to the window when code is not 0 and logs that it was sent.
void SendCommandToWindow(CorvaneContext& context, platform::WindowHandle window, int code,
                         std::string_view command);

// Carries out "exit", "restart", "start", "offline" or "online"; everything it does and every
// failure is told in the session list. frame_window is what the last window inspection found.
// kUnconfirmed: the command went over Corvane's command interface, which did not answer;
// kFailed: an unknown command.
ChangeOutcome ExecuteAdminCommand(CorvaneContext& context, const CorvaneSettings& settings,
                                  std::string_view command, bool use_loader,
                                  platform::WindowHandle frame_window);

// Shows the operator a message box (standard error when the host gave none).
void ShowMessage(CorvaneContext& context, std::string_view text);

}  // namespace corvane
