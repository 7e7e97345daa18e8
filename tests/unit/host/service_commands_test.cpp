#include "host/service_commands.h"

#include <gtest/gtest.h>

#include "support/fake_clock.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"

namespace {

using Lines = std::vector<std::string>;
using host::ServiceCommand;

constexpr const char* kName = "HTTPServerForCorvane";
const std::string kMissing = "The specified service does not exist as an installed service.";

struct Outcome {
    int status = -1;
    Lines out;
    Lines err;
};

Outcome RunCommand(ServiceCommand command, host::HostSetup setup) {
    Outcome outcome;
    setup.executable_path = "C:\\Program Files\\Corvane HTTP\\corvane-http.exe";
    setup.show_information = [&](std::string_view text) { outcome.out.emplace_back(text); };
    setup.show_error = [&](std::string_view text) { outcome.err.emplace_back(text); };
    outcome.status = host::RunServiceCommand(command, std::move(setup));
    return outcome;
}

TEST(ServiceCommands, DoWhatTheMenuDoesAndTellTheOutcome) {
    struct Case {
        const char* name;
        ServiceCommand command;
        int state;                 // of the installed service; 0: not installed
        int stops_before_stopped;  // state queries a stop stays pending for
        bool fail_controls;
        int status;
        Lines out;
        Lines err;
        int service_exit_code = 0;  // a start ends stopped with it
    };
    const Case cases[] = {
        {"install", ServiceCommand::kInstall, 0, 0, false, 0, {"Service installed successfully"}, {}},
        {"install twice",
         ServiceCommand::kInstall,
         1,
         0,
         false,
         1,
         {},
         {"Service \"HTTPServerForCorvane\" failed to install with error: \"The specified service already "
          "exists.\""}},
        {"uninstall", ServiceCommand::kUninstall, 1, 0, false, 0, {"Service uninstalled successfully"}, {}},
        {"uninstall what is not installed",
         ServiceCommand::kUninstall,
         0,
         0,
         false,
         1060,
         {},
         {"Service \"HTTPServerForCorvane\" failed to uninstall with error: \"" + kMissing + "\""}},
        {"uninstall what runs: stopped first",
         ServiceCommand::kUninstall,
         4,
         20,
         false,
         0,
         {"Service uninstalled successfully"},
         {}},
        {"uninstall what does not stop: removed once it has stopped",
         ServiceCommand::kUninstall,
         4,
         1000,
         false,
         1053,
         {"Service uninstalled successfully"},
         {"Service \"HTTPServerForCorvane\" did not stop within 30 seconds; it is removed once it has "
          "stopped"}},
        {"uninstall what cannot be stopped",
         ServiceCommand::kUninstall,
         4,
         0,
         true,
         5,
         {},
         {"Failed to stop service HTTPServerForCorvane. Error message is Access is denied."}},
        {"start", ServiceCommand::kStart, 1, 0, false, 0, {"Service started successfully"}, {}},
        {"start of a service that cannot listen",
         ServiceCommand::kStart,
         1,
         0,
         false,
         1,
         {},
         {"Service \"HTTPServerForCorvane\" stopped while starting: it cannot listen: its port is in use or "
          "cannot be bound (service-specific error 3); the Application event log says more"},
         3},
        {"start what is not installed",
         ServiceCommand::kStart,
         0,
         0,
         false,
         1060,
         {},
         {"Failed to open service HTTPServerForCorvane. Error message is " + kMissing}},
        {"start refused",
         ServiceCommand::kStart,
         1,
         0,
         true,
         5,
         {},
         {"Failed to start service HTTPServerForCorvane. error message is Access is denied."}},
        {"stop", ServiceCommand::kStop, 4, 0, false, 0, {"Service stopped successfully"}, {}},
        {"stop that takes a while",
         ServiceCommand::kStop,
         4,
         20,
         false,
         0,
         {"Service stopped successfully"},
         {}},
        {"stop that never ends",
         ServiceCommand::kStop,
         4,
         1000,
         false,
         1053,
         {},
         {"Service \"HTTPServerForCorvane\" did not stop within 30 seconds"}},
        {"stop what is not installed",
         ServiceCommand::kStop,
         0,
         0,
         false,
         1060,
         {},
         {"Failed to open service HTTPServerForCorvane. Error message is " + kMissing}},
        {"stop refused",
         ServiceCommand::kStop,
         4,
         0,
         true,
         5,
         {},
         {"Failed to stop service HTTPServerForCorvane. Error message is Access is denied."}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = std::make_shared<testing_support::FakeServiceManager>();
        if (c.state != 0) services->services[kName].state = c.state;
        if (c.state != 0) services->services[kName].service_specific_exit_code = c.service_exit_code;
        services->stops_before_stopped = c.stops_before_stopped;
        services->fail_controls = c.fail_controls;
        auto clock = std::make_shared<testing_support::FakeClock>();
        host::HostSetup setup;
        setup.services.service_manager = services;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.services.clock = clock;

        const Outcome outcome = RunCommand(c.command, std::move(setup));
        EXPECT_EQ(outcome.status, c.status);
        EXPECT_EQ(outcome.out, c.out);
        EXPECT_EQ(outcome.err, c.err);
        EXPECT_LE(clock->slept_ms, 30000) << "no command waits longer than 30 s";
    }
}

TEST(ServiceCommands, InstallGivesTheServiceItsHttpIniAccountAndRecovery) {
    struct Case {
        const char* name;
        host::ServiceChoices choices;
        Lines arguments;
        std::string account;
    };
    const Case cases[] = {
        {"the defaults: no arguments, the local system", {}, {}, ""},
        {"an http.ini",
         {"C:\\ProgramData\\Corvane web tools\\http.ini", ""},
         {"--config", "C:\\ProgramData\\Corvane web tools\\http.ini"},
         ""},
        {"the local system by name", {"", "localsystem"}, {}, ""},
        {"the virtual account",
         {"", "nt service\\httpserverforcorvane"},
         {},
         "NT SERVICE\\HTTPServerForCorvane"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto services = std::make_shared<testing_support::FakeServiceManager>();
        host::HostSetup setup;
        setup.services.service_manager = services;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.executable_path = "C:\\Program Files\\Corvane web tools\\corvane-http.exe";
        ASSERT_EQ(host::RunServiceCommand(ServiceCommand::kInstall, std::move(setup), c.choices), 0);
        const platform::ServiceDefinition& installed = services->services.at(kName).definition;
        EXPECT_EQ(installed.executable_path, "C:\\Program Files\\Corvane web tools\\corvane-http.exe");
        EXPECT_EQ(installed.arguments, c.arguments);
        EXPECT_EQ(installed.account, c.account);
        EXPECT_EQ(installed.display_name, "Corvane web tools");
        EXPECT_EQ(installed.restart_delays_ms, (std::vector<int>{5000, 30000, 300000}));
        EXPECT_EQ(installed.reset_seconds, 86400);
        EXPECT_EQ(installed.event_message_file, installed.executable_path) << "the program holds the texts";
    }
}

#ifndef _WIN32
TEST(ServiceCommands, FailWithoutAServiceControlManager) {
    for (const auto command : {ServiceCommand::kInstall, ServiceCommand::kUninstall, ServiceCommand::kStart,
                               ServiceCommand::kStop}) {
        SCOPED_TRACE(static_cast<int>(command));
        const Outcome outcome = RunCommand(command, host::HostSetup{});
        EXPECT_EQ(outcome.status, 1);
        ASSERT_EQ(outcome.err.size(), 1u);
        EXPECT_NE(outcome.err[0].find("There is no service control manager on this system."),
                  std::string::npos)
            << outcome.err[0];
        EXPECT_TRUE(outcome.out.empty());
    }
}
#endif

}  // namespace
