#include "corvane/process_control.h"

#include <gtest/gtest.h>

#include "support/test_machine.h"

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kServicesKey = "SYSTEM\\CurrentControlSet\\Services\\";

class ProcessControl : public ::testing::Test {
protected:
    ProcessControl() {
        settings_.CorvaneDir = "C:\\Corvane\\";
        context_.machine.shell_open = [this](std::string_view file, std::string_view folder) {
            opened_.push_back(std::string(file) + " in " + std::string(folder));
            return shell_result_;
        };
        context_.machine.show_message = [this](std::string_view text) { boxes_.emplace_back(text); };
    }

    void InstallService(const std::string& name, int state, const std::string& image_path) {
        services_.services[name].state = state;
        registry_.Set(kServicesKey + name, "ImagePath", image_path);
    }

    void Execute(std::string_view command, bool use_loader = false, platform::WindowHandle frame = 0x42) {
        corvane::ExecuteAdminCommand(context_, settings_, command, use_loader, frame);
    }

    testing_support::TestMachine machine_;
    testing_support::FakeWindows& windows_ = machine_.windows;
    testing_support::FakeServiceManager& services_ = machine_.services;
    testing_support::FakeRegistry& registry_ = machine_.registry;
    testing_support::FakeClock& clock_ = machine_.clock;
    platform::Files& files_ = machine_.files;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    corvane::CorvaneSettings settings_;
    Lines opened_;
    Lines boxes_;
    int shell_result_ = 42;
};

TEST_F(ProcessControl, ServicesAreFoundByTheirImagePath) {
    InstallService("Other", 4, "C:\\Other\\other.exe");
    InstallService("Quoted", 4, "\"C:\\Corvane\\corvane.exe\"");
    InstallService("CorvaneSvc", 4, "c:\\corvane\\CORVANE.EXE -service -x");
    EXPECT_EQ(corvane::ServiceImagePath(context_, "CorvaneSvc"), "c:\\corvane\\CORVANE.EXE");
    EXPECT_EQ(corvane::ServiceImagePath(context_, "Missing"), "");
    EXPECT_TRUE(corvane::IsCorvaneServiceRunning(context_, settings_));
    EXPECT_EQ(context_.CorvaneServiceName(), "CorvaneSvc");

    services_.services["CorvaneSvc"].state = 1;
    EXPECT_FALSE(corvane::IsCorvaneServiceRunning(context_, settings_));
    EXPECT_TRUE(corvane::IsCorvaneServiceInstalled(context_, settings_));
    settings_.CorvaneDir.clear();
    EXPECT_FALSE(corvane::IsCorvaneServiceInstalled(context_, settings_));
}

TEST_F(ProcessControl, AsAServiceCommandsGoToTheServiceManager) {
    InstallService("CorvaneSvc", 4, "C:\\Corvane\\corvane.exe");
    struct Case {
        std::string command;
        Lines requests;
        Lines log;
    };
    const Case cases[] = {
        {"exit", {"stop CorvaneSvc"}, {"Admin command exit received"}},
        {"offline", {"pause CorvaneSvc"}, {"Admin command offline received"}},
        {"online", {"continue CorvaneSvc"}, {"Admin command online received"}},
        {"start", {}, {"Admin command start received", "Unknown command"}},
        {"restart", {"stop CorvaneSvc", "start CorvaneSvc"}, {"Admin command restart received"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        services_.services["CorvaneSvc"].state = c.command == "online" ? 7 : 4;
        services_.requests.clear();
        text::LogList session(100);
        corvane::CorvaneContext context(machine_.machine(), session);
        corvane::ExecuteAdminCommand(context, settings_, c.command, false, 0);
        EXPECT_EQ(services_.requests, c.requests);
        EXPECT_EQ(session.Lines(), c.log);
    }
}

TEST_F(ProcessControl, ServiceFailuresAreLoggedAndStartAndStopShowABox) {
    InstallService("CorvaneSvc", 4, "C:\\Corvane\\corvane.exe");
    services_.fail_controls = true;
    Execute("offline");
    Execute("online");
    Execute("exit");
    EXPECT_EQ(session_.Lines(), (Lines{"Admin command offline received", "Failed to put Corvane offline",
                                       "Admin command online received", "Failed to put Corvane online",
                                       "Admin command exit received"}));
    EXPECT_EQ(boxes_, Lines{"Failed to stop service CorvaneSvc. Error message is Access is denied."});
}

TEST_F(ProcessControl, AServiceRestartWaitsAboutFiveSecondsForTheStop) {
    InstallService("CorvaneSvc", 4, "C:\\Corvane\\corvane.exe");
    services_.stops_before_stopped = 3;
    Execute("restart");
    EXPECT_EQ(services_.requests, (Lines{"stop CorvaneSvc", "start CorvaneSvc"}));
    EXPECT_EQ(clock_.slept_ms, 3 * 100 + 500);

    // A service that never stops is not started again.
    services_.services["CorvaneSvc"].state = 4;
    services_.stops_before_stopped = 1000;
    services_.requests.clear();
    clock_.slept_ms = 0;
    Execute("restart");
    EXPECT_EQ(services_.requests, Lines{"stop CorvaneSvc"});
    EXPECT_EQ(clock_.slept_ms, 50 * 100);
    EXPECT_EQ(session_.Lines().back(), "Failed to restart Corvane service");
}

TEST_F(ProcessControl, AsAProgramMenuCommandsGoToTheFrameWindow) {
    Execute("offline", false, 0);  // sent and logged even without a frame window
    Execute("online");
    Execute("exit");
    Execute("Exit");
    EXPECT_EQ(windows_.messages, (Lines{"command 0 320", "command 66 321", "command 66 111"}));
    EXPECT_EQ(session_.Lines(), (Lines{"Admin command offline received", "offline command sent to Corvane",
                                       "Admin command online received", "online command sent to Corvane",
                                       "Admin command exit received", "exit command sent to Corvane",
                                       "Unknown command (Exit)"}));
}

TEST_F(ProcessControl, StartTakesTheLoaderTheServiceOrTheProgram) {
    Execute("start", true);
    EXPECT_EQ(opened_, Lines{"C:\\Corvane\\loader.exe in C:\\Corvane\\"});

    // No service installed: the program itself.
    opened_.clear();
    Execute("start");
    EXPECT_EQ(opened_, Lines{"C:\\Corvane\\Corvane.exe in C:\\Corvane\\"});

    // An installed service is started; when that fails, the program is.
    InstallService("CorvaneSvc", 1, "C:\\Corvane\\corvane.exe");
    opened_.clear();
    Execute("start");
    EXPECT_EQ(services_.requests, Lines{"start CorvaneSvc"});
    EXPECT_TRUE(opened_.empty());

    services_.services["CorvaneSvc"].state = 1;
    services_.fail_controls = true;
    Execute("start");
    EXPECT_EQ(boxes_, Lines{"Failed to start service CorvaneSvc. error message is Access is denied."});
    EXPECT_EQ(session_.Lines().back(), "Failed to start Corvane service, trying application mode");
    EXPECT_EQ(opened_, Lines{"C:\\Corvane\\Corvane.exe in C:\\Corvane\\"});
}

TEST_F(ProcessControl, FailedStartsAreLogged) {
    shell_result_ = 2;
    Execute("start", true);
    EXPECT_EQ(session_.Lines().back(), "Failed to start Corvane using loader.exe ");
    Execute("start");
    EXPECT_EQ(session_.Lines().back(), "Failed to start Corvane.exe");
}

TEST_F(ProcessControl, ARestartOfTheProgramEndsItWaitsASecondAndStartsIt) {
    Execute("restart", true);
    EXPECT_EQ(windows_.messages, Lines{"command 66 111"});
    EXPECT_EQ(clock_.slept_ms, 1000);
    EXPECT_EQ(opened_, Lines{"C:\\Corvane\\loader.exe in C:\\Corvane\\"});
    EXPECT_EQ(session_.Lines(), (Lines{"Admin command restart received", "restart command sent to Corvane"}));
}

}  // namespace
