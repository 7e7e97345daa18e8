// Answers held back by the handler (refused logins), over real loopback connections.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "daemon_fixture.h"
#include "http/http_daemon.h"
#include "support/http_client.h"

namespace {

using http_testing::RunningDaemon;
using testing_support::Exchange;
using testing_support::ParseReply;
using testing_support::RawConnection;

// "/held" is refused after delay_ms, anything else answered at once.
http::RequestHandler HoldingBack(int delay_ms) {
    return [delay_ms](http::Request request) {
        if (request.path != "/held") return http::Response{200, {"Content-type: text/plain"}, "hello", {}};
        http::Response refused{401, {"Content-type: text/html"}, "refused", "Mailbox http tools"};
        refused.delay_ms = delay_ms;
        return refused;
    };
}

template <typename Done>
bool WaitFor(Done done) {
    for (int i = 0; i < 300; ++i) {
        if (done()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return done();
}

TEST(DelayedAnswer, WaitsWithoutAWorkerWhileItsConnectionStaysCounted) {
    constexpr int kHeld = 16;
    http::RequestLimits limits;
    limits.MaxConnectionsPerClient = kHeld;
    RunningDaemon server(HoldingBack(1500), limits);
    const auto started = std::chrono::steady_clock::now();
    std::vector<RawConnection> held;
    for (int i = 0; i < kHeld; ++i) {
        held.emplace_back(server.port());
        held.back().Send("GET /held HTTP/1.0\r\n\r\n");
    }
    // A worker hands its answer over before it counts its connection as its own no more: both are
    // awaited, or a busy machine sees the moment between.
    ASSERT_TRUE(WaitFor([&] {
        return server.daemon().DelayedAnswersWaiting() == kHeld && server.daemon().OpenConnections() == 0;
    }));

    // Every held answer still holds its address's slot, but no worker: a thread per waiting answer
    // would make at least kHeld, and another address is served at once.
    EXPECT_LT(server.daemon().ThreadCount(), kHeld);
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status, 503);
    RawConnection other(server.port(), "127.0.0.2");
    other.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(ParseReply(other.ReadAll()).status, 200);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1400));

    for (auto& connection : held) {
        const auto reply = ParseReply(connection.ReadAll());
        EXPECT_EQ(reply.status, 401);
        EXPECT_EQ(reply.Header("WWW-Authenticate"), "Basic realm=\"Mailbox http tools\"");
        EXPECT_EQ(reply.body, "refused");
    }
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(1500));
    // Closing a held connection gives its address's slot back.
    ASSERT_TRUE(WaitFor([&] { return server.daemon().DelayedAnswersWaiting() == 0; }));
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status, 200);
}

TEST(DelayedAnswer, GoesOutNoLaterThanTheRequestTimeOutAfterTheAccept) {
    http::RequestLimits limits;
    limits.RequestTimeout = 400;
    RunningDaemon server(HoldingBack(20000), limits);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(Exchange(server.port(), "GET /held HTTP/1.0\r\n\r\n").status, 401);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(3000));
}

}  // namespace
