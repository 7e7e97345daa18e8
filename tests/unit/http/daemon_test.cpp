#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "daemon_fixture.h"
#include "http/http_daemon.h"
#include "support/http_client.h"

namespace {

using http_testing::RunningDaemon;
using testing_support::Exchange;
using testing_support::ParseReply;
using testing_support::RawConnection;

// What the handler saw of the request, for the test to look at afterwards.
struct Seen {
    std::mutex mutex;
    std::string request;
    std::string user;
    std::string password;
    std::string body;
    std::vector<std::string> headers;
    int calls = 0;
};

http::RequestHandler Recording(Seen& seen, std::string body = "hello", int code = 200) {
    return [&seen, body, code](http::Request request) {
        std::lock_guard lock(seen.mutex);
        seen.request = request.method + " " + request.target;
        seen.user = request.user;
        seen.password = request.password;
        seen.body = request.body;
        seen.headers = request.headers;
        ++seen.calls;
        return http::Response{code, {"Content-type: text/plain"}, body, {}};
    };
}

// Waits up to two seconds for the listener's count of connections being served to satisfy done.
template <typename Done>
void WaitUntilOpen(RunningDaemon& server, Done done) {
    for (int i = 0; i < 200 && !done(server.daemon().OpenConnections()); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

TEST(Daemon, AnswersWithHttp10AndTheFixedHeadersInTheirOrder) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    const auto reply =
        Exchange(server.port(), "GET /a?b=1 HTTP/1.1\r\nHost: x\r\nConnection: keep-alive\r\n\r\n");
    EXPECT_EQ(reply.raw,
              "HTTP/1.0 200\r\n"
              "Content-type: text/plain\r\n"
              "Content-size: 5\r\n"
              "Content-Length: 5\r\n"
              "Connection: close\r\n"
              "Date: Sun, 6 Dec 2026 20:45:12 +0100\r\n"
              "Server: Quellnet HTTP server\r\n"
              "\r\n"
              "hello");
    EXPECT_EQ(seen.request, "GET /a?b=1");
    EXPECT_EQ(seen.headers, (std::vector<std::string>{"Host: x", "Connection: keep-alive"}));
}

// A body of size bytes read from text, which may be shorter (a file cut while sent) or longer (one
// that grew) than the size announced.
http::RequestHandler FromSource(std::string text, std::uint64_t size) {
    return [text = std::move(text), size](http::Request) {
        http::Response response{200, {"Content-type: text/plain"}, {}, {}};
        auto offset = std::make_shared<std::size_t>(0);
        response.source = http::BodySource{size, [text, offset](char* into, std::size_t length) {
                                               const std::size_t n = std::min(length, text.size() - *offset);
                                               text.copy(into, n, *offset);
                                               *offset += n;
                                               return n;
                                           }};
        return response;
    };
}

TEST(Daemon, ASourceSendsItsAnnouncedSizeAndEndsEarlyWhenItFallsShort) {
    std::string text(200000, '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        text[i] = static_cast<char>('a' + i % 26);
    struct Case {
        const char* name;
        std::size_t available;
        std::uint64_t announced;
        const char* method;
        std::size_t expected;
    };
    const Case cases[] = {
        {"whole", 200000, 200000, "GET", 200000},
        {"fell short after the first piece", 70000, 200000, "GET", 70000},
        {"fell short before the first byte", 0, 200000, "GET", 0},
        {"grew", 200000, 100000, "GET", 100000},
        // The head a GET gets, and nothing of the body.
        {"HEAD", 200000, 200000, "HEAD", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningDaemon server(FromSource(text.substr(0, c.available), c.announced));
        const auto reply = Exchange(server.port(), std::string(c.method) + " / HTTP/1.0\r\n\r\n");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.headers[0], "Content-type: text/plain");
        EXPECT_EQ(reply.headers[1], "Content-size: " + std::to_string(c.announced));
        // A client tells a body that fell short by its standard length.
        EXPECT_EQ(reply.headers[2], "Content-Length: " + std::to_string(c.announced));
        EXPECT_EQ(reply.body.size(), c.expected);
        EXPECT_TRUE(reply.body == text.substr(0, c.expected));
    }
}

TEST(Daemon, RealmAddsTheBasicChallenge) {
    RunningDaemon server([](http::Request) { return http::Response{401, {}, {}, "Mailbox http tools"}; });
    const auto reply = Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.headers.back(), "WWW-Authenticate: Basic realm=\"Mailbox http tools\"");
}

TEST(Daemon, RequestWithoutProtocolGetsTheBareAnswer) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    EXPECT_EQ(Exchange(server.port(), "GET /index.html\r\n").raw, "HTTP/1.0 200\r\nhello");
}

TEST(Daemon, HeadGetsTheHeadOfAGetWithoutTheBody) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    const auto get = Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n");
    const auto head = Exchange(server.port(), "HEAD / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(head.headers, get.headers);
    EXPECT_EQ(head.Header("Content-Length"), "5");
    EXPECT_EQ(head.body, "");
}

TEST(Daemon, MalformedRequestLinesAreClosedWithoutAnswer) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    const char* requests[] = {
        "\r\n",                    // empty line
        "GET\r\n",                 // no target
        "   \r\n",                 // blanks only
        "GET / FTP/1.0\r\n\r\n",   // another protocol
        "GET / http/1.0\r\n\r\n",  // the protocol is compared exactly
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        EXPECT_EQ(Exchange(server.port(), request).raw, "");
    }
    EXPECT_EQ(seen.calls, 0);
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status, 200);
}

TEST(Daemon, ContentLengthReadsTheBodyOnlyWhenItIsANumberAfterABlank) {
    struct Case {
        const char* header;
        const char* expected_body;
    };
    const Case cases[] = {
        {"Content-Length: 4", "abcd"}, {"content-length:   4", "abcd"},
        {"Content-Length:4", ""},  // no blank after the colon: no body
        {"Content-Length: four", ""},  {"Content-Length: -4", ""},
        {"Content-Length: 0", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Seen seen;
        RunningDaemon server(Recording(seen));
        const auto reply =
            Exchange(server.port(), std::string("POST / HTTP/1.0\r\n") + c.header + "\r\n\r\nabcdef");
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(seen.body, c.expected_body);
    }
}

TEST(Daemon, LaterContentLengthWins) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    Exchange(server.port(), "POST / HTTP/1.0\r\nContent-Length: 2\r\nContent-Length: 3\r\n\r\nabc");
    EXPECT_EQ(seen.body, "abc");
}

TEST(Daemon, BasicCredentialsSplitAtTheFirstColon) {
    struct Case {
        const char* header;
        const char* user;
        const char* password;
    };
    const Case cases[] = {
        {"Authorization: Basic QWRtaW46c2VjcmV0", "Admin", "secret"},      // Admin:secret
        {"authorization:   basic QWRtaW46c2VjcmV0  ", "Admin", "secret"},  // scheme in lower case
        {"Authorization: Basic dXNlcjpwYTpzcw==", "user", "pa:ss"},        // user:pa:ss
        {"Authorization: Basic IHUgOiBwIA==", "u", "p"},                   // " u : p " trimmed
        {"Authorization: Basic bm9jb2xvbg==", "nocolon", ""},
        {"Authorization: Basic !!!", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        Seen seen;
        RunningDaemon server(Recording(seen));
        EXPECT_EQ(Exchange(server.port(), std::string("GET / HTTP/1.0\r\n") + c.header + "\r\n\r\n").status,
                  200);
        EXPECT_EQ(seen.user, c.user);
        EXPECT_EQ(seen.password, c.password);
    }
}

TEST(Daemon, UnsupportedSchemeGets400AndTheBodyIsNotRead) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    const auto reply = Exchange(
        server.port(), "POST / HTTP/1.0\r\nAuthorization: Digest username=x\r\nContent-Length: 10\r\n\r\n");
    EXPECT_EQ(reply.status, 400);
    EXPECT_EQ(reply.body,
              "<html><head><title>Error</title></head><body><h1>400. Unsupported authorization "
              "scheme</h1></body></html>");
    EXPECT_EQ(reply.Header("Content-size"), "105");
    EXPECT_FALSE(reply.HasHeader("Content-type"));
    EXPECT_EQ(seen.calls, 0);
}

TEST(Daemon, SilentClientAndBareLfLinesAreDroppedAfterTheTimeout) {
    Seen seen;
    http::RequestLimits limits;
    limits.RequestTimeout = 300;
    RunningDaemon server(Recording(seen), limits);
    const char* requests[] = {"", "GET / HTTP/1.0\n\n", "GET / HTTP/1.0\r\nHost: x\r\n"};
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        RawConnection client(server.port());
        client.Send(request);
        EXPECT_FALSE(client.ClosedWithoutData(100));
        EXPECT_TRUE(client.ClosedWithoutData(5000));
    }
    EXPECT_EQ(seen.calls, 0);
}

// The allowance bounds the whole request, not each wait: bytes that keep coming slowly do not
// keep the connection.
TEST(Daemon, AClientThatTricklesItsRequestIsDroppedWhenTheWholeAllowanceIsUsed) {
    Seen seen;
    http::RequestLimits limits;
    limits.RequestTimeout = 400;
    RunningDaemon server(Recording(seen), limits);
    for (const char* start :
         {"GET / HTTP/1.0\r\nX-Slow: ", "POST / HTTP/1.0\r\nContent-Length: 1000\r\n\r\n"}) {
        SCOPED_TRACE(start);
        RawConnection client(server.port());
        client.Send(start);
        // A byte every 100 ms, for ten times the allowance at most.
        bool closed = false;
        for (int i = 0; i < 40 && !closed; ++i) {
            client.Send("x");
            closed = client.ClosedWithoutData(100);
        }
        EXPECT_TRUE(closed);
    }
    EXPECT_EQ(seen.calls, 0);
}

TEST(Daemon, ShortBodyEndsWithoutAnswerAfterTheTimeout) {
    Seen seen;
    http::RequestLimits limits;
    limits.RequestTimeout = 300;
    RunningDaemon server(Recording(seen), limits);
    RawConnection client(server.port());
    client.Send("POST / HTTP/1.0\r\nContent-Length: 10\r\n\r\nabc");
    EXPECT_TRUE(client.ClosedWithoutData(5000));
    EXPECT_EQ(seen.calls, 0);
}

std::string ManyHeaderLines(int count) {
    std::string lines;
    for (int i = 0; i < count; ++i)
        lines += "X-Header: 0123456789\r\n";
    return lines;
}

TEST(Daemon, OversizedRequestsAreRefusedAndTheServerGoesOn) {
    Seen seen;
    http::RequestLimits limits;
    limits.MaxHeaderBytes = 200;
    limits.MaxBodyBytes = 100;
    RunningDaemon server(Recording(seen), limits);
    const auto page = [](const char* heading) {
        return std::string("<html><head><title>Error</title></head><body><h1>") + heading +
               "</h1></body></html>";
    };
    struct Case {
        std::string request;
        int status;
        std::string body;
    };
    const Case cases[] = {
        {"GET /" + std::string(300, 'a') + " HTTP/1.0\r\n\r\n", 431,
         page("431. Request header fields too large")},
        {"GET /" + std::string(5000, 'a'), 431, page("431. Request header fields too large")},
        {"GET / HTTP/1.0\r\n" + ManyHeaderLines(20) + "\r\n", 431,
         page("431. Request header fields too large")},
        {"POST / HTTP/1.0\r\nContent-Length: 101\r\n\r\n", 413, page("413. Request entity too large")},
        {"POST / HTTP/1.0\r\nContent-Length: 999999999999999999999999999999\r\n\r\n" + std::string(1000, 'b'),
         413, page("413. Request entity too large")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.substr(0, 40));
        const auto reply = Exchange(server.port(), c.request);
        EXPECT_EQ(reply.status, c.status);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.Header("Connection"), "close");
    }
    EXPECT_EQ(seen.calls, 0);
    const auto fine =
        Exchange(server.port(), "POST / HTTP/1.0\r\nContent-Length: 100\r\n\r\n" + std::string(100, 'c'));
    EXPECT_EQ(fine.status, 200);
    EXPECT_EQ(seen.body, std::string(100, 'c'));
}

TEST(Daemon, ConnectionsBeyondTheLimitGet503UntilOneIsFree) {
    Seen seen;
    http::RequestLimits limits;
    limits.MaxConnections = 3;
    RunningDaemon server(Recording(seen), limits);
    std::vector<RawConnection> held;
    for (int i = 0; i < 3; ++i)
        held.emplace_back(server.port());
    // The listener takes the held connections in their order; wait until it has all three.
    WaitUntilOpen(server, [](int open) { return open >= 3; });
    const auto refused = Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(
        refused.body,
        "<html><head><title>Error</title></head><body><h1>503. Too many connections</h1></body></html>");
    held.front().Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(ParseReply(held.front().ReadAll()).status, 200);
    WaitUntilOpen(server, [](int open) { return open <= 2; });
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status, 200);
}

// One address holding its share of connections is refused more, while another is served.
TEST(Daemon, AClientAddressAtItsLimitGets503WhileOthersAreServed) {
    Seen seen;
    http::RequestLimits limits;
    limits.MaxConnectionsPerClient = 2;
    RunningDaemon server(Recording(seen), limits);
    std::vector<RawConnection> held;
    for (int i = 0; i < 2; ++i)
        held.emplace_back(server.port());
    WaitUntilOpen(server, [](int open) { return open >= 2; });
    RawConnection third(server.port());
    third.Send("GET / HTTP/1.0\r\n\r\n");
    const auto refused = ParseReply(third.ReadAll());
    EXPECT_EQ(refused.status, 503);
    EXPECT_EQ(
        refused.body,
        "<html><head><title>Error</title></head><body><h1>503. Too many connections</h1></body></html>");

    RawConnection other(server.port(), "127.0.0.2");
    ASSERT_TRUE(other.connected());
    other.Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(ParseReply(other.ReadAll()).status, 200);

    // A slot given back is taken again.
    held.front().Send("GET / HTTP/1.0\r\n\r\n");
    EXPECT_EQ(ParseReply(held.front().ReadAll()).status, 200);
    WaitUntilOpen(server, [](int open) { return open <= 1; });
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status, 200);
}

TEST(Daemon, SilentClientsDoNotHoldUpOthers) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    std::vector<RawConnection> silent;
    for (int i = 0; i < 8; ++i)
        silent.emplace_back(server.port());
    WaitUntilOpen(server, [](int open) { return open >= 8; });
    EXPECT_EQ(server.daemon().OpenConnections(), 8);
    EXPECT_EQ(Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n", 2000).status, 200);
}

TEST(Daemon, PortCanBeBoundAgainRightAfterServing) {
    Seen seen;
    int port = 0;
    {
        RunningDaemon first(Recording(seen));
        port = first.port();
        // The server closes first, so its side of these connections stays in TIME_WAIT.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n").status, 200);
    }
    auto again = http::TTCPHttpDaemon::Create();
    again->IP = "127.0.0.1";
    again->Port = port;
    again->Handler = Recording(seen);
    again->Start();
    const auto listening = again->WaitListening(5000);
    EXPECT_TRUE(listening && listening->ok());
    EXPECT_EQ(Exchange(port, "GET / HTTP/1.0\r\n\r\n").status, 200);
    again->Terminate();
    EXPECT_TRUE(again->WaitFor(5000));
}

TEST(Daemon, LargeResponseReachesASlowReaderWhole) {
    const std::string big(8 * 1024 * 1024, 'q');
    RunningDaemon server([&big](http::Request) { return http::Response{200, {}, big, {}}; });
    RawConnection client(server.port());
    client.Send("GET / HTTP/1.0\r\n\r\n");
    // Let the server finish and close while most of the body is still on its way.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    const auto reply = ParseReply(client.ReadAll());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body.size(), big.size());
}

TEST(Daemon, AHandlerErrorIsAnsweredWith500AndReportedOnceWithTheRequest) {
    RunningDaemon server([](http::Request) -> http::Response { throw std::runtime_error("disk on fire"); });
    const auto reply = Exchange(server.port(), "GET /x HTTP/1.0\r\n\r\n");
    EXPECT_EQ(reply.status, 500);
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
    EXPECT_NE(reply.body.find("<h1>500. Internal server error</h1>"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find("disk on fire"), std::string::npos) << "no internals to the client";
    ASSERT_EQ(server.errors().size(), 1u);
    EXPECT_NE(server.errors()[0].find("disk on fire"), std::string::npos);
    EXPECT_NE(server.errors()[0].find("GET /x"), std::string::npos);
}

// A body read while it is sent fails before its first piece (500) or after it (cut short).
TEST(Daemon, AnErrorWhileTheBodyIsReadIsAnsweredOrEndsShortAndIsReported) {
    constexpr std::size_t kPiece = 16384;
    struct Case {
        const char* name;
        int good_reads;
        int status;
        std::size_t body;
    };
    const Case cases[] = {{"at the first piece", 0, 500, 0}, {"after the first piece", 1, 200, kPiece}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunningDaemon server([&c](http::Request) {
            http::Response response{200, {"Content-type: text/plain"}, {}, {}};
            auto reads = std::make_shared<int>(0);
            response.source =
                http::BodySource{100000, [&c, reads](char* into, std::size_t length) -> std::size_t {
                                     if ((*reads)++ >= c.good_reads)
                                         throw std::runtime_error("message file vanished");
                                     std::fill(into, into + length, 'x');
                                     return length;
                                 }};
            return response;
        });
        const auto reply = Exchange(server.port(), "GET /x HTTP/1.0\r\n\r\n");
        EXPECT_EQ(reply.status, c.status);
        if (c.status == 200) {
            EXPECT_EQ(reply.Header("Content-Length"), "100000");
            EXPECT_EQ(reply.body.size(), c.body);
        }
        ASSERT_EQ(server.errors().size(), 1u);
        EXPECT_NE(server.errors()[0].find("message file vanished"), std::string::npos);
    }
}

TEST(Daemon, ManyClientsAtOnceAreAllServed) {
    Seen seen;
    RunningDaemon server(Recording(seen));
    std::atomic<int> ok{0};
    std::vector<std::thread> clients;
    for (int t = 0; t < 16; ++t) {
        clients.emplace_back([&] {
            for (int i = 0; i < 20; ++i)
                ok += Exchange(server.port(), "GET / HTTP/1.0\r\n\r\n").status == 200;
        });
    }
    for (auto& client : clients)
        client.join();
    EXPECT_EQ(ok, 320);
}

TEST(Daemon, StopsWithinAboutASecondAndAFailedBindIsKnown) {
    Seen seen;
    auto first = std::make_unique<RunningDaemon>(Recording(seen));
    auto second = http::TTCPHttpDaemon::Create();
    second->IP = "127.0.0.1";
    second->Port = first->port();
    second->Start();
    const auto result = second->WaitListening(5000);
    ASSERT_TRUE(result.has_value());
    ASSERT_FALSE(result->ok());
    EXPECT_EQ(result->Error().kind, platform::ErrorKind::kAddressInUse);
    const auto started = std::chrono::steady_clock::now();
    second->Terminate();
    EXPECT_TRUE(second->WaitFor(5000));
    first->daemon().Terminate();
    EXPECT_TRUE(first->daemon().WaitFor(5000));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
}

// A stop asked for at any moment after a failed bind is seen: the listener ends at once, not
// after the shutdown's wait runs out.
TEST(Daemon, AStopRightAfterAFailedBindIsNeverMissed) {
    Seen seen;
    RunningDaemon holder(Recording(seen));
    for (int round = 0; round < 2000; ++round) {
        auto failed = http::TTCPHttpDaemon::Create();
        failed->IP = "127.0.0.1";
        failed->Port = holder.port();
        failed->Start();
        // Stops at a moment that moves across the start of the listener's waiting thread.
        std::this_thread::sleep_for(std::chrono::microseconds(round % 40));
        failed->Terminate();
        ASSERT_TRUE(failed->WaitFor(2000)) << "round " << round;
    }
}

// Connections that arrive together are held to the limit, never one more.
TEST(Daemon, ConnectionsArrivingAtOnceNeverPassTheLimit) {
    Seen seen;
    http::RequestLimits limits;
    limits.MaxConnections = 1;
    limits.MaxConnectionsPerClient = 1000;
    RunningDaemon server(Recording(seen), limits);
    for (int round = 0; round < 80; ++round) {
        std::vector<RawConnection> silent;
        for (int i = 0; i < 16; ++i)
            silent.emplace_back(server.port());
        // Within a moment every connection is held or has its 503.
        for (auto& connection : silent)
            connection.ReadAll(50);
        ASSERT_LE(server.daemon().OpenConnections(), 1) << "round " << round;
        silent.clear();
        WaitUntilOpen(server, [](int open) { return open == 0; });
    }
}

}  // namespace
