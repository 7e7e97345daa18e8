#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "loopback_pair.h"
#include "support/http_client.h"

namespace {

using platform::ErrorKind;
using platform::Socket;
using platform_testing::LoopbackPair;

void SendAll(const Socket& socket, std::string_view bytes) {
    while (!bytes.empty()) {
        const platform::Result<std::size_t> sent = socket.Send(bytes);
        ASSERT_TRUE(sent.ok());
        ASSERT_GT(sent.Value(), 0u);
        bytes.remove_prefix(sent.Value());
    }
}

// What ReceiveWaiting gives once the socket is readable: the bytes, or the failure's kind.
struct Received {
    bool data = false;
    ErrorKind failure = ErrorKind::kOther;
    std::string bytes;
};

Received ReceiveWhenReadable(const Socket& socket, std::size_t capacity = 64) {
    const platform::Result<bool> ready = socket.WaitReadable(5000);
    EXPECT_TRUE(ready.ok() && ready.Value());
    std::string buffer(capacity, '\0');
    const platform::Result<std::size_t> received = socket.ReceiveWaiting(buffer.data(), capacity);
    if (!received.ok()) return {false, received.Error().kind, {}};
    return {true, ErrorKind::kOther, buffer.substr(0, received.Value())};
}

// Windows cannot tell a closed peer from an empty queue without waiting; the layer above takes
// "readable but nothing waiting" as closed.
#ifdef _WIN32
constexpr ErrorKind kClosedPeer = ErrorKind::kWouldBlock;
#else
constexpr ErrorKind kClosedPeer = ErrorKind::kPeerClosed;
#endif

TEST(SocketsReceive, TakesOnlyWhatHasArrived) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    char buffer[64];
    EXPECT_TRUE(pair.server.ReceiveWaiting(buffer, sizeof buffer).Failed(ErrorKind::kWouldBlock));
    const platform::Result<bool> ready = pair.server.WaitReadable(0);
    ASSERT_TRUE(ready.ok());
    EXPECT_FALSE(ready.Value());

    ASSERT_NO_FATAL_FAILURE(SendAll(pair.client, "hello world"));
    Received first = ReceiveWhenReadable(pair.server, 5);
    EXPECT_TRUE(first.data);
    EXPECT_EQ(first.bytes, "hello");
    Received rest = ReceiveWhenReadable(pair.server);
    EXPECT_TRUE(rest.data);
    EXPECT_EQ(rest.bytes, " world");
    EXPECT_TRUE(pair.server.ReceiveWaiting(buffer, sizeof buffer).Failed(ErrorKind::kWouldBlock));
}

TEST(SocketsReceive, SeesAPeerThatClosed) {
    const struct {
        const char* how;
        bool close;
    } cases[] = {{"shutdown of sending", false}, {"close", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        LoopbackPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.Open());
        ASSERT_NO_FATAL_FAILURE(SendAll(pair.client, "bye"));
        if (c.close) {
            pair.client.Close();
        } else {
            ASSERT_TRUE(pair.client.ShutdownSend().ok());
        }
        const Received data = ReceiveWhenReadable(pair.server);
        EXPECT_TRUE(data.data);
        EXPECT_EQ(data.bytes, "bye");
        const Received end = ReceiveWhenReadable(pair.server);
        EXPECT_FALSE(end.data);
        EXPECT_EQ(end.failure, kClosedPeer);
    }
}

TEST(SocketsAddresses, NameBothEnds) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    const auto client_local = platform_testing::Must(pair.client.LocalAddress());
    const auto client_peer = platform_testing::Must(pair.client.PeerAddress());
    const auto server_local = platform_testing::Must(pair.server.LocalAddress());
    const auto server_peer = platform_testing::Must(pair.server.PeerAddress());
    EXPECT_EQ(server_peer.ip, "127.0.0.1");
    EXPECT_EQ(server_peer.port, client_local.port);
    EXPECT_EQ(pair.accepted_peer.ip, server_peer.ip);
    EXPECT_EQ(pair.accepted_peer.port, server_peer.port);
    EXPECT_EQ(server_local.ip, "127.0.0.1");
    EXPECT_EQ(server_local.port, pair.port);
    EXPECT_EQ(client_peer.port, pair.port);
    EXPECT_NE(client_local.port, pair.port);

    EXPECT_TRUE(pair.listener.PeerAddress().Failed(ErrorKind::kNotConnected));
}

TEST(SocketsResolve, PicksTheFamilyOfTheAddress) {
    ASSERT_TRUE(platform::StartSockets().ok());
    const struct {
        const char* ip;
        bool prefer_ip4;
        bool found;
        platform::AddressFamily family;
    } cases[] = {
        {"127.0.0.1", false, true, platform::AddressFamily::kIPv4},
        {"::1", true, true, platform::AddressFamily::kIPv6},
        {"localhost", true, true, platform::AddressFamily::kIPv4},
        {"no-such-host.invalid", true, false, platform::AddressFamily::kAny},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        const platform::Result<platform::ResolvedAddress> address =
            platform::ResolveAddress(c.ip, "3000", c.prefer_ip4);
        ASSERT_EQ(address.ok(), c.found);
        if (!c.found) {
            EXPECT_EQ(address.Error().kind, ErrorKind::kHostNotFound);
            EXPECT_FALSE(platform::Describe(address.Error()).empty()) << "the resolver's words";
            continue;
        }
        EXPECT_EQ(address.Value().family, c.family);
        EXPECT_GT(address.Value().length, 0);
    }
}

// The kinds the layer above tells apart, whatever the system's numbers for them, and the
// system's own number and words with them.
TEST(SocketsErrors, SayTheirKindAndTheSystemsOwnCode) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    const auto taken =
        platform_testing::Must(platform::ResolveAddress("127.0.0.1", std::to_string(pair.port), true));
    const Socket second = platform_testing::Must(Socket::Stream(taken.family));
    const platform::Result<void> bound = second.Bind(taken);
    ASSERT_FALSE(bound.ok());
    EXPECT_EQ(bound.Error().kind, ErrorKind::kAddressInUse);
#ifdef _WIN32
    EXPECT_EQ(bound.Error().code, 10048);
#else
    EXPECT_EQ(bound.Error().code, EADDRINUSE);
#endif
    EXPECT_EQ(platform::ReasonAfterColon(bound.Error()), "address already in use");
    EXPECT_FALSE(platform::Describe(bound.Error()).empty());

    const auto nobody = platform_testing::Must(
        platform::ResolveAddress("127.0.0.1", std::to_string(testing_support::FreeLoopbackPort()), true));
    const Socket refused = platform_testing::Must(Socket::Stream(nobody.family));
    EXPECT_TRUE(refused.Connect(nobody).Failed(ErrorKind::kConnectionRefused));

    // A socket that is not there fails every call, and closing it does nothing.
    Socket none;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_FALSE(none.Send("x").ok());
    none.Close();
}

TEST(SocketsOwnership, AMovedSocketIsClosedOnceByItsLastOwner) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    Socket moved = std::move(pair.server);
    EXPECT_FALSE(pair.server.IsOpen());
    ASSERT_TRUE(moved.IsOpen());
    { const Socket last = std::move(moved); }
    EXPECT_FALSE(moved.IsOpen());
    // The peer sees the close: readable, with nothing more to come.
    const Received end = ReceiveWhenReadable(pair.client);
    EXPECT_FALSE(end.data);
    EXPECT_EQ(end.failure, kClosedPeer);
}

// Set on the connection, or on the listener before the connection came, which hands it on.
TEST(SocketsSend, GivesUpWhenThePeerDoesNotRead) {
    for (const bool on_listener : {false, true}) {
        SCOPED_TRACE(on_listener ? "set on the listener" : "set on the connection");
        LoopbackPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.Open([&](const Socket& listener) {
            if (on_listener) {
                ASSERT_TRUE(listener.SetSendTimeout(200).ok());
            }
        }));
        const Socket& sender = on_listener ? pair.server : pair.client;
        const platform::Result<bool> writable = sender.WaitWritable(5000);
        ASSERT_TRUE(writable.ok());
        EXPECT_TRUE(writable.Value());
        if (!on_listener) {
            ASSERT_TRUE(sender.SetSendTimeout(200).ok());
        }
#ifdef _WIN32
        const ErrorKind expected = ErrorKind::kTimedOut;
#else
        const ErrorKind expected = ErrorKind::kWouldBlock;
#endif
        const std::string chunk(65536, 'x');
        const auto start = std::chrono::steady_clock::now();
        platform::Result<std::size_t> sent = std::size_t{0};
        std::size_t total = 0;
        // The queues of both ends fill up; then a send waits out the time-out.
        while (sent.ok() && total < (std::size_t{256} << 20)) {
            sent = sender.Send(chunk);
            if (sent.ok()) total += sent.Value();
        }
        ASSERT_FALSE(sent.ok()) << total << " bytes went";
        EXPECT_EQ(sent.Error().kind, expected) << total << " bytes went";
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
    }
}

// A listener's accept that no connection comes to gives up at its time-out; a stop wakes one that
// waits, where the system can, and the accepts after it fail at once.
TEST(SocketsAccept, GivesUpAtItsTimeOutAndWhenStopped) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(
        pair.Open([](const Socket& listener) { ASSERT_TRUE(listener.SetAcceptTimeout(100).ok()); }));
    EXPECT_TRUE(pair.listener.Accept().Failed(ErrorKind::kWouldBlock));

    ASSERT_TRUE(pair.listener.SetAcceptTimeout(60000).ok());
    platform::Result<Socket> waiting = Socket();
    std::thread accepting([&] { waiting = pair.listener.Accept(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    const platform::Result<void> stopped = pair.listener.StopAccepting();
    if (!stopped.ok()) {
        // Windows: the waiting accept wakes for a connection, or at its time-out.
        EXPECT_TRUE(stopped.Failed(ErrorKind::kUnsupported));
        const auto target = platform::ResolveAddress("127.0.0.1", std::to_string(pair.port), true);
        ASSERT_TRUE(target.ok());
        Socket wake = platform_testing::Must(Socket::Stream(target.Value().family));
        ASSERT_TRUE(wake.Connect(target.Value()).ok());
        accepting.join();
        return;
    }
    accepting.join();
    EXPECT_FALSE(waiting.ok());
    EXPECT_FALSE(pair.listener.Accept().ok());
}

}  // namespace
