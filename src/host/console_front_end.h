// The console front end: the operator window's fields as options, both log lists on standard
// output, and "quit" and "save" on standard input.
#pragma once

#include <string>

#include "host/command_line.h"

namespace host {

// Runs the server until SIGINT, SIGTERM (Ctrl-C on Windows) or "quit"; returns the exit status.
int RunConsole(const ConsoleOptions& options, const std::string& executable_path);

}  // namespace host
