#include "corvane/command_pipe.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.h"
#include "support/test_daemon.h"
#include "support/test_machine.h"

namespace {

using namespace std::chrono_literals;
using testing_support::CommandOf;
using testing_support::IdOf;
using testing_support::TestDaemon;
using testing_support::UniquePipeName;
using Lines = std::vector<std::string>;

class CommandPipe : public ::testing::Test {
protected:
    CommandPipe() {
#ifndef _WIN32
        setenv("CORVANE_PIPE_DIR", dir_.str().c_str(), 1);
#endif
        context_.UpdateSettings([](corvane::CorvaneSettings& s) { s.HostName = "mail.example.test"; });
    }

    // Waits until the line stands in the session list the given number of times.
    bool WaitForLine(const std::string& line, std::chrono::milliseconds timeout = 5s, int times = 1) {
        const auto end = std::chrono::steady_clock::now() + timeout;
        while (std::chrono::steady_clock::now() < end) {
            int seen = 0;
            for (const auto& each : session_.Lines())
                seen += each == line;
            if (seen >= times) return true;
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }

    // Answers the frame window request with 4242 and everything else by the test's rule.
    TestDaemon::Answer With(
        std::function<std::optional<std::string>(const std::string& id, const std::string& command)> rule) {
        return [rule](std::string_view request) -> std::optional<std::string> {
            const std::string id = IdOf(request);
            if (CommandOf(request) == "104") return id + "|0|4242";
            return rule(id, std::string(request));
        };
    }

    testing_support::TempDir dir_;
    testing_support::TestMachine machine_;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    std::string name_ = UniquePipeName();
};

TEST_F(CommandPipe, ConnectsAsksForTheFrameWindowAndMatchesRepliesToRequests) {
    TestDaemon daemon(
        name_, With([](const std::string& id, const std::string& request) -> std::optional<std::string> {
            std::string echoed = request.substr(request.find('|') + 1);
            for (char& c : echoed)
                c = c == '|' ? ':' : c;
            return id + "|0|echo " + echoed;
        }));
    corvane::TPipeClientWrapper pipe(context_, name_);
    ASSERT_TRUE(WaitForLine("mail.example.test: Connected."));
    for (int i = 0; i < 200 && context_.PipeFrameWindow == 0; ++i)
        std::this_thread::sleep_for(10ms);
    EXPECT_EQ(context_.PipeFrameWindow.load(), 4242u);
    EXPECT_TRUE(pipe.Connected());

    // Requests at once each get their own reply, whether it comes before or after its wait began.
    constexpr int kWaiters = 16;
    std::vector<std::string> replies(kWaiters);
    std::vector<std::thread> waiters;
    for (int i = 0; i < kWaiters; ++i) {
        waiters.emplace_back([&, i] {
            pipe.SendCommand(501, 11 + i, "S" + std::to_string(i));
            replies[i] = pipe.WaitReply(11 + i).value_or("none");
        });
    }
    for (auto& waiter : waiters)
        waiter.join();
    for (int i = 0; i < kWaiters; ++i)
        EXPECT_EQ(replies[i], "echo 501:S" + std::to_string(i));
    pipe.SendCommand(504, 12);
    EXPECT_EQ(pipe.WaitReply(12), "echo 504");
}

TEST_F(CommandPipe, MalformedNegativeAndEmptyReplies) {
    TestDaemon daemon(
        name_, With([](const std::string& id, const std::string& request) -> std::optional<std::string> {
            const std::string command = CommandOf(request);
            if (command == "1") return id + "|0|a|b";
            if (command == "2") return id + "|5|no such user";
            if (command == "3") return id + "|0|";
            return std::nullopt;
        }));
    corvane::TPipeClientWrapper pipe(context_, name_);
    ASSERT_TRUE(WaitForLine("mail.example.test: Connected."));

    pipe.SendCommand(2, 20);
    EXPECT_EQ(pipe.WaitReply(20), "Error: no such user");
    EXPECT_TRUE(WaitForLine("mail.example.test: Error - 5 no such user"));

    const auto started = std::chrono::steady_clock::now();
    pipe.SendCommand(3, 30);
    EXPECT_EQ(pipe.WaitReply(30), "");
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2s);  // there, only empty

    pipe.SendCommand(1, 10);
    EXPECT_EQ(pipe.WaitReply(10), std::nullopt);  // after the whole wait: no reply, unlike an empty one
    EXPECT_TRUE(WaitForLine("mail.example.test: Reply error"));
}

TEST_F(CommandPipe, LongRepliesArriveWhole) {
    const std::string long_data(5000, 'x');
    TestDaemon daemon(name_,
                      With([&](const std::string& id, const std::string&) -> std::optional<std::string> {
                          return id + "|0|" + long_data;
                      }));
    corvane::TPipeClientWrapper pipe(context_, name_);
    ASSERT_TRUE(WaitForLine("mail.example.test: Connected."));
    for (int id = 1; id <= 3; ++id) {
        pipe.SendCommand(504, id);
        EXPECT_EQ(pipe.WaitReply(id), long_data);
    }
}

TEST_F(CommandPipe, ADaemonThatGoesAndComesBackIsSeenWithinAboutASecond) {
    corvane::TPipeClientWrapper pipe(context_, name_);
    pipe.SendCommand(504, 1);
    EXPECT_EQ(session_.Lines(), Lines{"mail.example.test: Command failed - command interface is down"});
    {
        TestDaemon daemon(name_, With([](const std::string&, const std::string&) { return std::nullopt; }));
        ASSERT_TRUE(WaitForLine("mail.example.test: Connected.", 3s));
        daemon.Close();
        EXPECT_TRUE(WaitForLine("mail.example.test: Disconnected."));
        EXPECT_FALSE(pipe.Connected());
        EXPECT_EQ(context_.PipeFrameWindow.load(), 0u);
    }
    TestDaemon again(name_, With([](const std::string& id, const std::string&) { return id + "|0|back"; }));
    const auto started = std::chrono::steady_clock::now();
    ASSERT_TRUE(WaitForLine("mail.example.test: Connected.", 3s, 2));
    EXPECT_LT(std::chrono::steady_clock::now() - started, 2500ms);
    pipe.SendCommand(504, 7);
    EXPECT_EQ(pipe.WaitReply(7), "back");
    // The retries while the daemon was away were not logged.
    int errors = 0;
    for (const auto& line : session_.Lines())
        errors += line.find(": Error ") != std::string::npos;
    EXPECT_EQ(errors, 0);
}

TEST_F(CommandPipe, APipeThatVanishesDuringAWaitEndsTheWaitEmpty) {
    auto daemon = std::make_unique<TestDaemon>(
        name_, With([](const std::string&, const std::string&) -> std::optional<std::string> {
            return std::nullopt;
        }));
    corvane::TPipeClientWrapper pipe(context_, name_);
    ASSERT_TRUE(WaitForLine("mail.example.test: Connected."));
    pipe.SendCommand(504, 5);
    std::thread vanish([&] {
        std::this_thread::sleep_for(200ms);
        daemon.reset();
    });
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(pipe.WaitReply(5), std::nullopt);
    EXPECT_LT(std::chrono::steady_clock::now() - started, 3s);
    vanish.join();
    EXPECT_TRUE(WaitForLine("mail.example.test: Disconnected."));
}

TEST_F(CommandPipe, PipeNamesCannotHoldABackslash) {
    try {
        corvane::TPipeClient client("a\\b");
        FAIL() << "accepted";
    } catch (const corvane::EPipe& error) {
        EXPECT_STREQ(error.what(), "Invalid character in pipe name");
    }
    corvane::TPipeClient client("name");
    EXPECT_EQ(client.PipeName(), "\\\\.\\pipe\\name");
    client.SetServerName("remote", false);
    EXPECT_EQ(client.PipeName(), "\\\\remote\\pipe\\name");
    EXPECT_THROW(client.SetServerName("other", true), corvane::EPipe);
}

}  // namespace
