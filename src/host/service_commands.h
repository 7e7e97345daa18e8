// The service options of the command line, for scripts and installers: each does what the service
// menu does, tells the outcome, and gives the exit status.
#pragma once

#include "host/main_window.h"

namespace host {

enum class ServiceCommand { kInstall, kUninstall, kStart, kStop };

// The exit statuses of the service commands: the Windows error numbers that sc.exe gives too.
inline constexpr int kServiceCommandFailed = 1;
inline constexpr int kServiceAccessDenied = 5;     // ERROR_ACCESS_DENIED
inline constexpr int kServiceTimedOut = 1053;      // ERROR_SERVICE_REQUEST_TIMEOUT
inline constexpr int kServiceNotInstalled = 1060;  // ERROR_SERVICE_DOES_NOT_EXIST

// Carries out the command for the program at setup.executable_path, through setup's services;
// success is told through show_information, failure through show_error. Installing uses choices.
// Starting and stopping wait until the service runs or has stopped, and uninstalling stops a
// running service first; each waits at most 30 s. Returns the exit status: 0 on success, else
// one of the statuses above.
int RunServiceCommand(ServiceCommand command, HostSetup setup, const ServiceChoices& choices = {});

}  // namespace host
