#include "host/command_line.h"

#include <gtest/gtest.h>

namespace {

using host::ServiceCommand;

const std::string kAlone = "a service option comes alone (--install-service takes --config and --account)";

TEST(ConsoleOptions, ChooseTheConsoleAServiceCommandOrTheWindow) {
    struct Case {
        std::vector<std::string> arguments;
        bool console;
        std::optional<ServiceCommand> command;
        std::string error;
    };
    const Case cases[] = {
        {{}, false, std::nullopt, ""},
        {{"--console"}, true, std::nullopt, ""},
        {{"--port", "8080"}, true, std::nullopt, ""},
        {{"--no-auth", "--no-log"}, true, std::nullopt, ""},
        {{"--install-service"}, false, ServiceCommand::kInstall, ""},
        {{"--uninstall-service"}, false, ServiceCommand::kUninstall, ""},
        {{"--start-service"}, false, ServiceCommand::kStart, ""},
        {{"--stop-service"}, false, ServiceCommand::kStop, ""},
        {{"--install-service", "--start-service"}, false, ServiceCommand::kStart, kAlone},
        {{"--start-service", "--port", "8080"}, true, ServiceCommand::kStart, kAlone},
        {{"--install-service", "--config", "C:\\http.ini", "--account", "LocalSystem"},
         true,
         ServiceCommand::kInstall,
         ""},
        {{"--install-service", "--port", "8080"}, true, ServiceCommand::kInstall, kAlone},
        {{"--start-service", "--config", "C:\\http.ini"}, true, ServiceCommand::kStart, kAlone},
        {{"--install-service", "--account", "Administrator"},
         false,
         ServiceCommand::kInstall,
         "--account takes LocalSystem or \"NT SERVICE\\HTTPServerForCorvane\""},
        {{"--account", "LocalSystem"}, false, std::nullopt, "--account goes with --install-service"},
        {{"--port"}, true, std::nullopt, "--port needs a value"},
        {{"--service"}, true, std::nullopt, "unknown argument: --service"},
        {{"--activate"}, true, std::nullopt, ""},
        {{"--port", "8080", "--no-activate"}, true, std::nullopt, ""},
        {{"--activate", "--no-activate"},
         true,
         std::nullopt,
         "--activate and --no-activate exclude each other"},
        {{"--no-activate", "--activate"},
         true,
         std::nullopt,
         "--activate and --no-activate exclude each other"},
        {{"--activate", "--activate"}, true, std::nullopt, ""},
        {{"-h"}, false, std::nullopt, ""},
        {{"/?"}, false, std::nullopt, ""},
    };
    for (const auto& c : cases) {
        std::string joined;
        for (const auto& argument : c.arguments)
            joined += argument + " ";
        SCOPED_TRACE(joined);
        const host::ConsoleOptions options = host::ParseConsoleOptions(c.arguments);
        EXPECT_EQ(options.error, c.error);
        if (!c.error.empty()) continue;
        EXPECT_EQ(options.console, c.console);
        EXPECT_EQ(options.service_command, c.command);
    }
}

TEST(ConsoleOptions, HelpHasTheSpellingsOfBothSystems) {
    for (const char* spelling : {"--help", "-h", "/?"}) {
        SCOPED_TRACE(spelling);
        EXPECT_TRUE(host::ParseConsoleOptions({spelling}).help);
    }
}

TEST(ConsoleOptions, UsageNamesEveryOption) {
    const std::string usage = host::ConsoleUsage();
    for (const char* option : {"--console", "--config", "--port", "--root", "--no-auth", "--no-log",
                               "--activate", "--no-activate", "--install-service", "--uninstall-service",
                               "--start-service", "--stop-service", "--account", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
