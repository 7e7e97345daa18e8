// The server's process control against the stand-in: restart and exit through the frame window and
// through the pipe, starting corvane.exe and loader.exe with the shell, and Corvane as a service
// of the real service control manager.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "corvane/command_pipe.h"
#include "corvane/process_control.h"
#include "corvane/window_inspection.h"
#include "platform/pipes.h"
#include "standin_session.h"

namespace standin_windows {
namespace {

class StandinProcessControl : public StandinTest {
protected:
    ~StandinProcessControl() override {
        // Stand-ins the shell started are none of the test's children; the pipe ends them.
        EndByPipe();
    }

    void Execute(std::string_view command, bool use_loader = false, platform::WindowHandle frame = 0) {
        corvane::ExecuteAdminCommand(server_.context(), server_.settings(), command, use_loader, frame);
    }

    bool PipeAnswers() { return platform::OpenPipe(installation_.PipeName()).ok(); }
    // What command 504 reports, or nothing when nobody serves the pipe.
    std::optional<std::string> Status() {
        auto pipe = platform::OpenPipe(installation_.PipeName());
        if (!pipe.ok() || !pipe.Value()->Write("1|504").ok()) return {};
        auto reply = pipe.Value()->ReadMessage();
        if (!reply.ok()) return {};
        return std::move(reply).Value();
    }
    void EndByPipe() {
        // A stand-in already gone has nothing to end.
        if (auto pipe = platform::OpenPipe(installation_.PipeName()); pipe.ok())
            platform::IgnoreFailure(pipe.Value()->Write("1|101"));
        EXPECT_TRUE(WaitUntil([&] { return !PipeAnswers(); })) << "a stand-in still serves the pipe";
        EXPECT_TRUE(WaitUntil([&] { return server_.windows().FindTopLevel("CVNFRAME") == 0; }));
    }

    std::size_t LogCount(std::string_view text) const {
        const std::string log = installation_.CoreLog();
        const std::string line = " " + std::string(text) + "\r\n";
        std::size_t count = 0;
        for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1))
            ++count;
        return count;
    }

    bool SessionHas(std::string_view line) const {
        const auto lines = server_.Session();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }

    std::string Host(std::string_view text) const {
        return installation_.HostName() + ": " + std::string(text);
    }
};

TEST_F(StandinProcessControl, ARestartThroughTheFrameWindowStartsCorvaneExeAgain) {
    ASSERT_NO_FATAL_FAILURE(StartStandin());
    const auto frame = corvane::InspectCorvaneWindows(server_.context(), server_.settings()).FrameWindow;
    ASSERT_NE(frame, 0u);
    Execute("restart", false, frame);
    EXPECT_TRUE(SessionHas("Admin command restart received"));
    EXPECT_TRUE(SessionHas("restart command sent to Corvane"));
    EXPECT_EQ(standin_.WaitForExit(15s), 0);
    EXPECT_TRUE(installation_.WaitForLog("Menu command 111 (exit)"));
    // corvane.exe, started by the shell without arguments, plays its own folder.
    ASSERT_TRUE(WaitUntil([&] {
        const auto now = server_.windows().FindTopLevel("CVNFRAME");
        return now != 0 && now != frame && PipeAnswers();
    })) << installation_.CoreLog();
    EXPECT_EQ(LogCount("Corvane 4.73 (stand-in) started for " + installation_.HostName()), 2u);
    EXPECT_FALSE(SessionHas("Failed to start Corvane.exe"));
}

TEST_F(StandinProcessControl, ARestartThroughThePipeStartsTheLoaderAndTheClientConnectsAgain) {
    ASSERT_NO_FATAL_FAILURE(StartStandin({"--windows", "none"}));
    corvane::TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
    server_.context().pipe = &pipe;
    ASSERT_TRUE(server_.WaitForSession(Host("Connected.")));
    Execute("restart", true);
    server_.context().pipe = nullptr;
    EXPECT_EQ(standin_.WaitForExit(15s), 0);
    EXPECT_TRUE(installation_.WaitForLog("Command 101 (shutdown) from pipe: Corvane is shutting down"));
    // loader.exe (the stand-in again) plays the folder it was started in.
    EXPECT_TRUE(WaitUntil([&] { return PipeAnswers(); }));
    EXPECT_TRUE(server_.WaitForSession(Host("Disconnected.")));
    EXPECT_TRUE(WaitUntil([&] {
        const auto lines = server_.Session();
        return std::count(lines.begin(), lines.end(), Host("Connected.")) == 2;
    }));
    EXPECT_FALSE(SessionHas("Failed to start Corvane using loader.exe "));
    pipe.Stop();
}

TEST_F(StandinProcessControl, AnExitThroughThePipeLogsCorvanesReply) {
    ASSERT_NO_FATAL_FAILURE(StartStandin());
    corvane::TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
    server_.context().pipe = &pipe;
    ASSERT_TRUE(server_.WaitForSession(Host("Connected.")));
    Execute("exit");
    server_.context().pipe = nullptr;
    EXPECT_TRUE(SessionHas("Admin command exit received"));
    EXPECT_TRUE(SessionHas(Host("Corvane is shutting down")));
    EXPECT_FALSE(SessionHas("exit command sent to Corvane")) << "the pipe, not the window";
    EXPECT_EQ(standin_.WaitForExit(15s), 0);
    EXPECT_TRUE(server_.WaitForSession(Host("Disconnected.")));
}

class StandinService : public StandinProcessControl {
protected:
    const std::string& ServiceName() const { return service_name_; }
    std::string ImagePath() const {
        return installation_.Program() + " --service " + ServiceName() + " --windows none";
    }
    int State() { return corvane::QueryServiceState(server_.context(), ServiceName()); }
    bool WaitForState(int state) {
        return WaitUntil([&] { return State() == state; });
    }

    const std::string service_name_ = "CorvaneStandin" + std::to_string(std::random_device{}() % 1000000);
};

TEST_F(StandinService, IsStartedPutOfflineAndOnlineRestartedAndStoppedThroughTheManager) {
    const InstalledService service(ServiceName(), ImagePath());
    ASSERT_EQ(service.error(), "");
    EXPECT_TRUE(corvane::IsCorvaneServiceInstalled(server_.context(), server_.settings()));
    EXPECT_EQ(server_.context().CorvaneServiceName(), ServiceName());
    EXPECT_FALSE(corvane::IsCorvaneServiceRunning(server_.context(), server_.settings()));

    // Not running as a service: a program start, which finds the installed service.
    Execute("start");
    EXPECT_TRUE(SessionHas("Admin command start received"));
    ASSERT_TRUE(WaitForState(4)) << "state " << State();
    ASSERT_TRUE(WaitUntil([&] { return PipeAnswers(); }));
    EXPECT_TRUE(corvane::IsCorvaneServiceRunning(server_.context(), server_.settings()));

    Execute("offline");
    EXPECT_TRUE(WaitForState(7)) << "state " << State();
    EXPECT_TRUE(installation_.WaitForLog("Service paused: Corvane is offline"));
    EXPECT_TRUE(Status().value_or("").starts_with("1|0|@ -Offline\r\nS -Offline\r\nP -Offline\r\n"))
        << Status().value_or("(no reply)");
    Execute("online");
    EXPECT_TRUE(WaitForState(4)) << "state " << State();
    EXPECT_TRUE(Status().value_or("").starts_with("1|0|@ -Online\r\nS -Online\r\nP -Online\r\n"))
        << Status().value_or("(no reply)");

    Execute("start");
    EXPECT_TRUE(SessionHas("Unknown command"));

    Execute("restart");
    EXPECT_EQ(State(), 4);
    EXPECT_TRUE(WaitUntil([&] { return PipeAnswers(); }));
    EXPECT_EQ(LogCount("Corvane 4.73 (stand-in) stopped"), 1u);
    EXPECT_EQ(LogCount("Corvane 4.73 (stand-in) started for " + installation_.HostName()), 2u);

    Execute("exit");
    EXPECT_TRUE(WaitForState(1)) << "state " << State();
    EXPECT_TRUE(WaitUntil([&] { return !PipeAnswers(); }));
    EXPECT_EQ(LogCount("Corvane 4.73 (stand-in) stopped"), 2u);

    for (const char* failure : {"Failed to put Corvane offline", "Failed to put Corvane online",
                                "Failed to restart Corvane service"})
        EXPECT_FALSE(SessionHas(failure)) << failure;
    EXPECT_EQ(server_.Messages(), std::vector<std::string>{});
}

TEST_F(StandinService, AServiceThatWillNotStartLeavesTheStartToTheProgram) {
    const InstalledService service(ServiceName(), ImagePath(), InstalledService::kDisabled);
    ASSERT_EQ(service.error(), "");
    Execute("start");
    const auto messages = server_.Messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].starts_with("Failed to start service " + ServiceName() + ". error message is "))
        << messages[0];
    EXPECT_TRUE(SessionHas("Failed to start Corvane service, trying application mode"));
    // corvane.exe as a program, which plays its own folder.
    EXPECT_TRUE(WaitUntil([&] { return PipeAnswers() && server_.windows().FindTopLevel("CVNFRAME") != 0; }));
    EXPECT_EQ(State(), 1);
}

}  // namespace
}  // namespace standin_windows
