// The server's window inspection against the stand-in's real windows: both layouts, the instance
// count, the pause boxes, the poll buttons, the menu commands and the frame that is gone.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <thread>

#include "corvane/process_control.h"
#include "corvane/settings_reader.h"
#include "corvane/window_inspection.h"
#include "platform/pipes.h"
#include "standin_session.h"

namespace standin_windows {
namespace {

using corvane::ModuleState;
using corvane::OnlineState;
using corvane::WindowModule;

constexpr std::array<WindowModule, corvane::kWindowModuleCount> kModules = {
    WindowModule::kCore,       WindowModule::kSmtpServer,   WindowModule::kPop3Server,
    WindowModule::kImapServer, WindowModule::kSmtpEndToEnd, WindowModule::kSmtpRelay,
    WindowModule::kPop3Client, WindowModule::kHttpServer,   WindowModule::kPopPass,
};

class StandinWindows : public StandinTest {
protected:
    corvane::CorvaneWindows Inspect() {
        return corvane::InspectCorvaneWindows(server_.context(), server_.settings());
    }

    // The state of each module in the order of kModules, as the status page reads them.
    std::vector<ModuleState> States(const corvane::CorvaneWindows& found) {
        const std::uint16_t loaded = corvane::ReadLoadedProtocols(server_.context(), server_.settings());
        std::vector<ModuleState> states;
        for (const WindowModule module : kModules) {
            const auto& info = corvane::WindowInfoOf(module);
            const bool configured = info.protocol_bit < 0 || (loaded & (1u << info.protocol_bit)) != 0;
            states.push_back(
                corvane::ModuleStateOf(server_.windows(), found.Module(module), info.pause_box, configured));
        }
        return states;
    }

    bool SessionHas(std::string_view line) const {
        const auto lines = server_.Session();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    // Ends the stand-in by its menu command 111, as the server's "exit" does without the pipe.
    void EndByMenu(ChildProcess& process, platform::WindowHandle frame) {
        server_.windows().PostMenuCommand(frame, 111);
        EXPECT_EQ(process.WaitForExit(15s), 0) << process.Output();
    }
};

// Running: the core, S, P, I and C; E paused; D configured but down; B and W not loaded.
const std::vector<std::string> kModuleOptions = {"--modules", "E=Offline,D=Down"};
const std::vector<ModuleState> kStates = {
    ModuleState::msRunning,    ModuleState::msRunning,   ModuleState::msRunning,
    ModuleState::msRunning,    ModuleState::msPaused,    ModuleState::msRunning,
    ModuleState::msNotRunning, ModuleState::msNotActive, ModuleState::msNotActive,
};

TEST_F(StandinWindows, FindsTheModulesInBothLayoutsAsTheVersionSaysToLook) {
    EXPECT_EQ(server_.settings().CorvaneVersion, "4.73") << "read from the stand-in's version resource";
    EXPECT_TRUE(SessionHas("Corvane version 4.7.3.0 found."));
    const struct {
        const char* layout;
        const char* version;
        OnlineState online;
        bool in_frame_children;
    } cases[] = {
        {"frame-children", "4.73", OnlineState::osOnline, true},
        {"dialogs", "4.60", OnlineState::osOnline, false},
        {"dialogs", "4.73", OnlineState::osOnline, false},
        // An old version's server looks for the dialogs by class only, and a frame child's SMTP
        // dialog has its status in control 101, not 102: no "Ready" is read.
        {"frame-children", "4.60", OnlineState::osOffline, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.layout) + " read as " + c.version);
        ChildProcess standin;
        std::vector<std::string> options = kModuleOptions;
        options.insert(options.end(), {"--windows", c.layout});
        ASSERT_NO_FATAL_FAILURE(StartStandin(standin, options, installation_));
        server_.settings().CorvaneVersion = c.version;

        const auto found = Inspect();
        ASSERT_NE(found.FrameWindow, 0u);
        EXPECT_EQ(found.FrameWindow, server_.windows().FindTopLevel("CVNFRAME"));
        EXPECT_EQ(found.InstanceCount, 1);
        EXPECT_EQ(found.Online, c.online);
        EXPECT_EQ(States(found), kStates);
        const platform::WindowHandle smtp = found.Module(WindowModule::kSmtpServer);
        EXPECT_EQ(server_.windows().ClassName(smtp, 144), "mdlg_msc");
        if (c.in_frame_children) {
            const platform::WindowHandle child = ParentOf(smtp);
            EXPECT_EQ(server_.windows().ClassName(child, 144), "CVNMDICHILD");
            EXPECT_EQ(server_.windows().ControlId(child), 504);
            EXPECT_EQ(server_.windows().DialogItemText(smtp, 101), "Ready");
        }
        EXPECT_EQ(SessionHas("Server is offline"), c.online == OnlineState::osOffline);
        EXPECT_FALSE(SessionHas("WARNING: CVNFRAME not found"));
        EndByMenu(standin, found.FrameWindow);
    }
}

TEST_F(StandinWindows, CountsEveryFrameTitledCorvane) {
    TestInstallation second_installation;
    ChildProcess second;
    ASSERT_NO_FATAL_FAILURE(StartStandin());
    ASSERT_NO_FATAL_FAILURE(StartStandin(second, {"--windows", "dialogs"}, second_installation));
    const auto found = Inspect();
    EXPECT_EQ(found.InstanceCount, 2);
    EXPECT_TRUE(SessionHas("WARNING: 2 instances of Corvane are running!"));
    EXPECT_EQ(server_.windows().Title(found.FrameWindow, 144), "Corvane");
}

TEST_F(StandinWindows, PauseBoxesAndStatusTextsFollowThePipeAndTheMenuCommands) {
    ASSERT_NO_FATAL_FAILURE(StartStandin());
    auto found = Inspect();
    const platform::WindowHandle smtp = found.Module(WindowModule::kSmtpServer);
    ASSERT_NE(smtp, 0u);

    auto opened = platform::OpenPipe(installation_.PipeName());
    ASSERT_TRUE(opened.ok());
    const std::unique_ptr<platform::PipeConnection> pipe = std::move(opened).Value();
    const auto ask = [&](std::string_view request) {
        EXPECT_TRUE(pipe->Write(request).ok());
        auto reply = pipe->ReadMessage();
        EXPECT_TRUE(reply.ok());
        return std::move(reply).ValueOr({});
    };
    EXPECT_EQ(ask("1|501|S"), "1|0|SMTP server paused");
    EXPECT_TRUE(WaitUntil([&] { return corvane::IsPauseBoxChecked(server_.windows(), smtp, 103); }));
    EXPECT_EQ(server_.windows().DialogItemText(smtp, 101), "Paused");
    EXPECT_EQ(ask("2|502|S"), "2|0|SMTP server unpaused");
    EXPECT_TRUE(WaitUntil([&] { return !corvane::IsPauseBoxChecked(server_.windows(), smtp, 103); }));

    corvane::ExecuteAdminCommand(server_.context(), server_.settings(), "offline", false, found.FrameWindow);
    EXPECT_TRUE(SessionHas("Admin command offline received"));
    EXPECT_TRUE(SessionHas("offline command sent to Corvane"));
    ASSERT_TRUE(installation_.WaitForLog("Menu command 320 (offline)"));
    ASSERT_TRUE(WaitUntil([&] { return server_.windows().DialogItemText(smtp, 101) == "Paused"; }));
    found = Inspect();
    EXPECT_EQ(found.Online, OnlineState::osOffline);
    EXPECT_TRUE(SessionHas("Server is offline"));
    // Every module that can be paused is; the relay client has no pause box.
    EXPECT_EQ(States(found), (std::vector<ModuleState>{
                                 ModuleState::msPaused, ModuleState::msPaused, ModuleState::msPaused,
                                 ModuleState::msPaused, ModuleState::msPaused, ModuleState::msRunning,
                                 ModuleState::msPaused, ModuleState::msNotActive, ModuleState::msNotActive}));
    const std::string status = ask("3|504");
    EXPECT_TRUE(status.starts_with("3|0|@ -Offline\r\nS -Offline\r\nP -Offline\r\n")) << status;

    corvane::ExecuteAdminCommand(server_.context(), server_.settings(), "online", false, found.FrameWindow);
    ASSERT_TRUE(installation_.WaitForLog("Menu command 321 (online)"));
    ASSERT_TRUE(WaitUntil([&] { return server_.windows().DialogItemText(smtp, 101) == "Ready"; }));
    found = Inspect();
    EXPECT_EQ(found.Online, OnlineState::osOnline);
    EXPECT_EQ(States(found)[0], ModuleState::msRunning);
}

TEST_F(StandinWindows, ThePollButtonsOfTheCoreAndTheClientsAreClicked) {
    ASSERT_NO_FATAL_FAILURE(StartStandin({"--windows", "dialogs"}));
    const auto found = Inspect();
    const struct {
        WindowModule module;
        const char* logged;
    } cases[] = {
        {WindowModule::kCore, "Core process polled from its window"},
        {WindowModule::kPop3Client, "POP3 client polled from its window"},
        {WindowModule::kSmtpEndToEnd, "SMTP end-to-end client polled from its window"},
        {WindowModule::kSmtpRelay, "SMTP relay client polled from its window"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.logged);
        ASSERT_NE(found.Module(c.module), 0u);
        corvane::ClickDialogButton(server_.windows(), found.Module(c.module), 201);
        // The click is handled before the call returns.
        EXPECT_NE(installation_.CoreLog().find(std::string(" ") + c.logged + "\r\n"), std::string::npos);
    }
    // The SMTP server has no poll button: nothing to click.
    corvane::ClickDialogButton(server_.windows(), found.Module(WindowModule::kSmtpServer), 201);
    EXPECT_EQ(installation_.CoreLog().find("SMTP server polled"), std::string::npos);
}

TEST_F(StandinWindows, AfterExitNoFrameIsFoundAndNoModuleRuns) {
    ASSERT_NO_FATAL_FAILURE(StartStandin());
    const auto running = Inspect();
    corvane::ExecuteAdminCommand(server_.context(), server_.settings(), "exit", false, running.FrameWindow);
    EXPECT_TRUE(SessionHas("exit command sent to Corvane"));
    EXPECT_EQ(standin_.WaitForExit(15s), 0) << standin_.Output();
    EXPECT_TRUE(installation_.WaitForLog("Menu command 111 (exit)"));
    EXPECT_FALSE(WindowExists(running.FrameWindow));

    const auto found = Inspect();
    EXPECT_EQ(found.FrameWindow, 0u);
    EXPECT_TRUE(SessionHas("WARNING: CVNFRAME not found"));
    // The count of the inspection before stays, so its second warning is not given.
    EXPECT_EQ(found.InstanceCount, 1);
    EXPECT_FALSE(SessionHas("WARNING: Corvane window not found"));
    EXPECT_EQ(States(found),
              (std::vector<ModuleState>{
                  ModuleState::msNotRunning, ModuleState::msNotRunning, ModuleState::msNotRunning,
                  ModuleState::msNotRunning, ModuleState::msNotRunning, ModuleState::msNotRunning,
                  ModuleState::msNotRunning, ModuleState::msNotActive, ModuleState::msNotActive}));
    // A menu command to the frame that is gone changes nothing and fails nothing.
    corvane::ExecuteAdminCommand(server_.context(), server_.settings(), "offline", false,
                                 running.FrameWindow);
    EXPECT_TRUE(SessionHas("offline command sent to Corvane"));
}

TEST_F(StandinWindows, AHungCorvaneHoldsUpTheInspectionAndAClickOnlyBriefly) {
    ASSERT_NO_FATAL_FAILURE(StartStandin({"--hang", "120000"}));
    const auto started = std::chrono::steady_clock::now();
    const auto found = Inspect();
    EXPECT_LT(std::chrono::steady_clock::now() - started, 10s);
    EXPECT_NE(found.FrameWindow, 0u) << "found by its class, which asks nothing of the window";
    // Its title cannot be read: no instance, so no module windows.
    EXPECT_EQ(found.InstanceCount, 0);
    EXPECT_TRUE(SessionHas("WARNING: Corvane window not found"));
    EXPECT_EQ(States(found)[0], ModuleState::msNotRunning);

    platform::WindowHandle core = 0;
    server_.windows().EnumDescendants(found.FrameWindow, [&](platform::WindowHandle window) {
        if (server_.windows().ClassName(window, 144) == "mdlg_core") core = window;
    });
    ASSERT_NE(core, 0u);
    const auto clicked = std::chrono::steady_clock::now();
    corvane::ClickDialogButton(server_.windows(), core, 201);
    EXPECT_FALSE(corvane::IsPauseBoxChecked(server_.windows(), core, 202));
    EXPECT_EQ(server_.windows().DialogItemText(core, 201), "");
    EXPECT_LT(std::chrono::steady_clock::now() - clicked, 10s);
}

TEST_F(StandinWindows, AFloodOfMessagesNeitherHangsNorEndsTheStandin) {
    ASSERT_NO_FATAL_FAILURE(StartStandin(kModuleOptions));
    const auto before = Inspect();
    std::vector<platform::WindowHandle> targets = {before.FrameWindow};
    server_.windows().EnumDescendants(before.FrameWindow,
                                      [&](platform::WindowHandle window) { targets.push_back(window); });
    ASSERT_GT(targets.size(), 20u);

    std::atomic<int> taken{0};
    std::thread flooding([&] {
        for (unsigned round = 0; round < 10; ++round)
            taken += Flood(targets, 3000, round);
    });
    // Inspections and pipe requests go on meanwhile: a sent message overtakes the posted ones.
    auto opened = platform::OpenPipe(installation_.PipeName());
    ASSERT_TRUE(opened.ok());
    const std::unique_ptr<platform::PipeConnection> pipe = std::move(opened).Value();
    for (int i = 0; i < 10; ++i) {
        const auto found = Inspect();
        EXPECT_EQ(found.FrameWindow, before.FrameWindow);
        EXPECT_EQ(States(found), kStates);
        ASSERT_TRUE(pipe->Write(std::to_string(i) + "|104").ok());
        const auto reply = pipe->ReadMessage();
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(reply.Value(), std::to_string(i) + "|0|0");
    }
    flooding.join();
    EXPECT_GT(taken.load(), 1000);

    EXPECT_EQ(standin_.WaitForExit(0ms), std::nullopt) << "the stand-in ended: " << standin_.Output();
    const auto after = Inspect();
    EXPECT_EQ(after.FrameWindow, before.FrameWindow);
    EXPECT_EQ(after.Online, OnlineState::osOnline);
    EXPECT_EQ(States(after), kStates);
    EXPECT_EQ(installation_.CoreLog().find("Menu command"), std::string::npos);
    EXPECT_EQ(installation_.CoreLog().find("polled"), std::string::npos);
    EndByMenu(standin_, after.FrameWindow);
}

}  // namespace
}  // namespace standin_windows
