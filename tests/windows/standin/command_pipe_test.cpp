// The server's command pipe client under Wine: replies that wait together at one read, a daemon of
// byte type, garbage, a reply cut short, and the stand-in going away and coming back.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "corvane/command_pipe.h"
#include "platform/pipes.h"
#include "standin_session.h"

namespace standin_windows {
namespace {

using corvane::TPipeClientWrapper;

class StandinPipe : public StandinTest {
protected:
    std::string Host(std::string_view text) const {
        return installation_.HostName() + ": " + std::string(text);
    }
    long Count(std::string_view text) const {
        const auto lines = server_.Session();
        return static_cast<long>(std::count(lines.begin(), lines.end(), Host(text)));
    }
    bool WaitForCount(std::string_view text, long count) {
        return WaitUntil([&] { return Count(text) >= count; });
    }
    std::string Ask(TPipeClientWrapper& pipe, int command, std::int64_t id,
                    std::optional<std::string_view> parameter = {}) {
        pipe.SendCommand(command, id, parameter);
        return pipe.WaitReply(id).value_or("");
    }
};

// A daemon that, as soon as a client is there, writes two replies before the client asks for
// anything; later requests get one reply each.
class EagerDaemon {
public:
    explicit EagerDaemon(const std::string& name) {
        auto listening = platform::ListenOnPipe(name);
        EXPECT_TRUE(listening.ok());
        if (!listening.ok()) return;
        server_ = std::move(listening).Value();
        thread_ = std::thread([this] {
            auto client = server_->Accept();
            if (!client.ok()) return;
            {
                std::lock_guard lock(mutex_);
                client_ = std::move(client).Value();
            }
            platform::IgnoreFailure(client_->Write("7|0|early"));
            platform::IgnoreFailure(client_->Write("8|0|earlier"));
            {
                std::lock_guard lock(mutex_);
                written_ = true;
            }
            changed_.notify_all();
            for (auto request = client_->ReadMessage(); request.ok(); request = client_->ReadMessage())
                platform::IgnoreFailure(
                    client_->Write(request.Value().substr(0, request.Value().find('|')) + "|0|later"));
        });
    }
    bool WaitUntilWritten() {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 10s, [this] { return written_; });
    }
    ~EagerDaemon() {
        server_->Stop();
        {
            std::lock_guard lock(mutex_);
            if (client_) client_->Stop();
        }
        thread_.join();
    }

private:
    std::unique_ptr<platform::PipeServer> server_;
    std::mutex mutex_;
    std::condition_variable changed_;
    bool written_ = false;
    std::unique_ptr<platform::PipeConnection> client_;
    std::thread thread_;
};

TEST_F(StandinPipe, TwoRepliesWaitingAtOneReadAreTwoReplies) {
    EagerDaemon daemon(installation_.PipeName());
    // The client logs its connection before it first reads: held there until both replies are
    // written, it finds them waiting together.
    server_.OnSessionLine([&](std::string_view line) {
        if (line == Host("Connected.")) {
            EXPECT_TRUE(daemon.WaitUntilWritten());
        }
    });
    TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
    ASSERT_TRUE(server_.WaitForSession(Host("Connected.")));
    EXPECT_EQ(pipe.WaitReply(7), "early");
    EXPECT_EQ(pipe.WaitReply(8), "earlier");
    EXPECT_EQ(Ask(pipe, 504, 9), "later");
    EXPECT_EQ(Count("Reply error"), 0);
}

TEST_F(StandinPipe, ADaemonThatMadeABytePipeIsReadAsItWritesAndACutReplyIsAReplyError) {
    std::atomic<int> requests{0};
    const BytePipeServer daemon(installation_.PipeName(), [&](std::string_view request) {
        const std::string id(request.substr(0, request.find('|')));
        // The second request is answered with the start of its reply only, and the pipe closed.
        if (++requests == 2) return BytePipeServer::Answer{id + "|0", true};
        return BytePipeServer::Answer{id + "|0|answered", false};
    });
    TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
    // A byte pipe keeps no requests apart: each goes once the one before was read. The first is
    // the client's own 104.
    ASSERT_TRUE(WaitUntil([&] { return requests == 1; }));
    EXPECT_EQ(Ask(pipe, 504, 21), "");
    ASSERT_TRUE(WaitForCount("Disconnected.", 1));
    EXPECT_EQ(Count("Reply error"), 1);
    // Back within a second, and served again.
    ASSERT_TRUE(WaitForCount("Connected.", 2));
    ASSERT_TRUE(WaitUntil([&] { return requests == 3; }));
    EXPECT_EQ(Ask(pipe, 504, 22), "answered");
}

TEST_F(StandinPipe, GarbageAndRepliesCutShortFromTheStandinAreReplyErrorsAndNothingWorse) {
    {
        SCOPED_TRACE("garbage");
        ChildProcess standin;
        ASSERT_NO_FATAL_FAILURE(
            StartStandin(standin, {"--windows", "none", "--fault", "garbage:504"}, installation_));
        TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
        ASSERT_TRUE(server_.WaitForSession(Host("Connected.")));
        for (std::int64_t id = 30; id < 40; ++id)
            pipe.SendCommand(504, id);
        EXPECT_EQ(pipe.WaitReply(39), std::nullopt);
        EXPECT_TRUE(WaitForCount("Reply error", 5));
        EXPECT_TRUE(pipe.Connected());
        EXPECT_EQ(Ask(pipe, 104, 40), "0") << "other commands are answered as they should";
        pipe.SendCommand(101, 41);
        EXPECT_EQ(pipe.WaitReply(41), "Corvane is shutting down");
        EXPECT_EQ(standin.WaitForExit(15s), 0);
    }
    {
        SCOPED_TRACE("cut");
        ChildProcess standin;
        ASSERT_NO_FATAL_FAILURE(
            StartStandin(standin, {"--windows", "none", "--fault", "cut:501"}, installation_));
        const long connected = Count("Connected.");
        TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
        ASSERT_TRUE(WaitForCount("Connected.", connected + 1));
        const long errors = Count("Reply error");
        const long disconnected = Count("Disconnected.");
        pipe.SendCommand(501, 50, "S");
        EXPECT_EQ(pipe.WaitReply(50), std::nullopt);
        EXPECT_EQ(Count("Reply error"), errors + 1);
        EXPECT_TRUE(WaitForCount("Disconnected.", disconnected + 1));
        EXPECT_TRUE(WaitForCount("Connected.", connected + 2)) << "the stand-in still serves";
        EXPECT_NE(Ask(pipe, 504, 51).find("S -Offline"), std::string::npos) << "the pause was carried out";
    }
}

TEST_F(StandinPipe, TheClientConnectsAgainWhenTheStandinComesBack) {
    ASSERT_NO_FATAL_FAILURE(StartStandin({"--windows", "none", "--frame-window", "4242"}));
    TPipeClientWrapper pipe(server_.context(), installation_.PipeName());
    ASSERT_TRUE(server_.WaitForSession(Host("Connected.")));
    EXPECT_TRUE(WaitUntil([&] { return server_.context().PipeFrameWindow.load() == 4242; }));
    EXPECT_EQ(Ask(pipe, 502, 60, "S"), "SMTP server unpaused");

    pipe.SendCommand(101, 61);
    EXPECT_EQ(pipe.WaitReply(61), "Corvane is shutting down");
    EXPECT_EQ(standin_.WaitForExit(15s), 0);
    ASSERT_TRUE(WaitForCount("Disconnected.", 1));
    EXPECT_EQ(server_.context().PipeFrameWindow.load(), 0u);
    EXPECT_FALSE(pipe.Connected());
    pipe.SendCommand(504, 62);
    EXPECT_EQ(Count("Command failed - command interface is down"), 1);

    ChildProcess again;
    ASSERT_NO_FATAL_FAILURE(StartStandin(again, {"--windows", "none"}, installation_));
    ASSERT_TRUE(WaitForCount("Connected.", 2));
    EXPECT_TRUE(Ask(pipe, 504, 63).starts_with("@ -Online\r\nS -Online\r\n"));
    // A broken pipe is no error worth a line.
    const auto lines = server_.Session();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [&](const std::string& line) { return line.starts_with(Host("Error ")); }),
              0);
}

}  // namespace
}  // namespace standin_windows
