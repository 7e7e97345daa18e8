// The service options of the command line, for scripts and installers: each does what the service
// menu does, tells the outcome, and gives the exit status.
#pragma once

#include "host/main_window.h"

namespace host {

enum class ServiceCommand { kInstall, kUninstall, kStart, kStop };

// Carries out the command for the program at setup.executable_path, through setup's services;
// success is told through show_information, failure through show_error. Starting and stopping
// wait until the service runs or has stopped. Returns the exit status: 0 on success, else 1.
int RunServiceCommand(ServiceCommand command, HostSetup setup);

}  // namespace host
