#include "host/console_front_end.h"

#include <gtest/gtest.h>

namespace {

using host::ServiceCommand;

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
        {{"--install-service", "--start-service"},
         false,
         ServiceCommand::kStart,
         "a service option comes alone"},
        {{"--start-service", "--port", "8080"}, true, ServiceCommand::kStart, "a service option comes alone"},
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

TEST(ConsoleOptions, UsageNamesEveryOption) {
    const std::string usage = host::ConsoleUsage();
    for (const char* option : {"--console", "--config", "--port", "--root", "--no-auth", "--no-log",
                               "--activate", "--no-activate", "--install-service", "--uninstall-service",
                               "--start-service", "--stop-service", "--help", "--version"}) {
        EXPECT_NE(usage.find(option), std::string::npos) << option;
    }
}

}  // namespace
