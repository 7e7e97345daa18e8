// The program's command line: the one table of its options, which the parser takes and the usage
// lists, and the operator's settings that the options give either front end.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "host/service_commands.h"

namespace host {

struct HostSetup;

struct ConsoleOptions {
    // --console, or any option of the console front end: the console runs, not the operator window.
    bool console = false;
    // One of the service options: the program does only that and ends.
    std::optional<ServiceCommand> service_command;
    std::optional<std::string> config;
    std::optional<std::string> account;  // --account, with --install-service only
    std::optional<std::string> port;
    std::optional<std::string> root;
    bool no_auth = false;
    bool no_log = false;
    // --activate (true) or --no-activate (false); absent: --port or --root ask for activation.
    std::optional<bool> activate;
    bool help = false;
    bool version = false;
    std::string error;  // not empty when the arguments could not be understood
};

ConsoleOptions ParseConsoleOptions(const std::vector<std::string>& arguments);
// Every option the parser takes, with what it does.
std::string ConsoleUsage();
// The usage, then the http.ini that these options would have the program read (absolute, and
// whether it exists) and where its keys are documented.
std::string ConsoleHelp(const ConsoleOptions& options, const std::string& executable_path);

// The operator's settings that the options give, for either front end.
HostSetup SetupFromOptions(const ConsoleOptions& options, const std::string& executable_path);

}  // namespace host
