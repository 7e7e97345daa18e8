#include "platform/sockets.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "loopback_pair.h"
#include "support/http_client.h"

namespace {

using platform::ReceiveStatus;
using platform::SocketHandle;
using platform_testing::CloseIfOpen;
using platform_testing::LoopbackPair;

void SendAll(SocketHandle handle, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t sent = 0;
        ASSERT_EQ(platform::Send(handle, bytes.data(), bytes.size(), sent), 0);
        ASSERT_GT(sent, 0u);
        bytes.remove_prefix(sent);
    }
}

// What ReceiveWaiting gives once the socket is readable.
ReceiveStatus ReceiveWhenReadable(SocketHandle handle, std::string& data, std::size_t capacity = 64) {
    bool ready = false;
    EXPECT_EQ(platform::WaitReadable(handle, 5000, ready), 0);
    EXPECT_TRUE(ready);
    std::string buffer(capacity, '\0');
    std::size_t received = 0;
    int error = 0;
    const ReceiveStatus status = platform::ReceiveWaiting(handle, buffer.data(), capacity, received, error);
    EXPECT_EQ(error, 0);
    data.assign(buffer.data(), received);
    return status;
}

// Windows cannot tell a closed peer from an empty queue without waiting; the layer above takes
// "readable but nothing waiting" as closed.
#ifdef _WIN32
constexpr ReceiveStatus kClosedPeer = ReceiveStatus::kNothingWaiting;
#else
constexpr ReceiveStatus kClosedPeer = ReceiveStatus::kPeerClosed;
#endif

TEST(SocketsReceive, TakesOnlyWhatHasArrived) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    char buffer[64];
    std::size_t received = 99;
    int error = -1;
    EXPECT_EQ(platform::ReceiveWaiting(pair.server, buffer, sizeof buffer, received, error),
              ReceiveStatus::kNothingWaiting);
    EXPECT_EQ(received, 0u);
    EXPECT_EQ(error, 0);
    bool ready = true;
    EXPECT_EQ(platform::WaitReadable(pair.server, 0, ready), 0);
    EXPECT_FALSE(ready);

    ASSERT_NO_FATAL_FAILURE(SendAll(pair.client, "hello world"));
    std::string data;
    EXPECT_EQ(ReceiveWhenReadable(pair.server, data, 5), ReceiveStatus::kData);
    EXPECT_EQ(data, "hello");
    EXPECT_EQ(ReceiveWhenReadable(pair.server, data), ReceiveStatus::kData);
    EXPECT_EQ(data, " world");
    EXPECT_EQ(platform::ReceiveWaiting(pair.server, buffer, sizeof buffer, received, error),
              ReceiveStatus::kNothingWaiting);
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
            CloseIfOpen(pair.client);
        } else {
            ASSERT_EQ(platform::ShutdownSend(pair.client), 0);
        }
        std::string data;
        EXPECT_EQ(ReceiveWhenReadable(pair.server, data), ReceiveStatus::kData);
        EXPECT_EQ(data, "bye");
        EXPECT_EQ(ReceiveWhenReadable(pair.server, data), kClosedPeer);
        EXPECT_EQ(data, "");
    }
}

TEST(SocketsAddresses, NameBothEnds) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    platform::SocketAddress client_local;
    platform::SocketAddress client_peer;
    platform::SocketAddress server_local;
    platform::SocketAddress server_peer;
    ASSERT_EQ(platform::LocalAddress(pair.client, client_local), 0);
    ASSERT_EQ(platform::PeerAddress(pair.client, client_peer), 0);
    ASSERT_EQ(platform::LocalAddress(pair.server, server_local), 0);
    ASSERT_EQ(platform::PeerAddress(pair.server, server_peer), 0);
    EXPECT_EQ(server_peer.ip, "127.0.0.1");
    EXPECT_EQ(server_peer.port, client_local.port);
    EXPECT_EQ(server_local.ip, "127.0.0.1");
    EXPECT_EQ(server_local.port, pair.port);
    EXPECT_EQ(client_peer.port, pair.port);
    EXPECT_NE(client_local.port, pair.port);

    platform::SocketAddress none;
    EXPECT_EQ(platform::PeerAddress(pair.listener, none), platform::wsa::kNotConnected);
}

TEST(SocketsResolve, PicksTheFamilyOfTheAddress) {
    ASSERT_EQ(platform::StartSockets(), 0);
    const struct {
        const char* ip;
        bool prefer_ip4;
        int error;
        platform::AddressFamily family;
    } cases[] = {
        {"127.0.0.1", false, 0, platform::AddressFamily::kIPv4},
        {"::1", true, 0, platform::AddressFamily::kIPv6},
        {"localhost", true, 0, platform::AddressFamily::kIPv4},
        {"no-such-host.invalid", true, platform::wsa::kHostNotFound, platform::AddressFamily::kAny},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        platform::ResolvedAddress address;
        EXPECT_EQ(platform::ResolveAddress(c.ip, "3000", c.prefer_ip4, address), c.error);
        EXPECT_EQ(address.family, c.family);
        EXPECT_EQ(address.length > 0, c.error == 0);
    }
}

TEST(SocketsErrors, AreWindowsSocketsCodes) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    platform::ResolvedAddress taken;
    ASSERT_EQ(platform::ResolveAddress("127.0.0.1", std::to_string(pair.port), true, taken), 0);
    SocketHandle second = platform::kInvalidSocket;
    ASSERT_EQ(platform::CreateStreamSocket(taken.family, second), 0);
    EXPECT_EQ(platform::Bind(second, taken), platform::wsa::kAddressInUse);
    CloseIfOpen(second);

    platform::ResolvedAddress nobody;
    ASSERT_EQ(platform::ResolveAddress("127.0.0.1", std::to_string(testing_support::FreeLoopbackPort()), true,
                                       nobody),
              0);
    SocketHandle refused = platform::kInvalidSocket;
    ASSERT_EQ(platform::CreateStreamSocket(nobody.family, refused), 0);
    EXPECT_EQ(platform::Connect(refused, nobody), platform::wsa::kConnectionRefused);
    CloseIfOpen(refused);
}

TEST(SocketsSend, GivesUpWhenThePeerDoesNotRead) {
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    bool ready = false;
    ASSERT_EQ(platform::WaitWritable(pair.client, 5000, ready), 0);
    EXPECT_TRUE(ready);
    ASSERT_EQ(platform::SetSendTimeout(pair.client, 200), 0);
#ifdef _WIN32
    const int expected = platform::wsa::kTimedOut;
#else
    const int expected = platform::wsa::kWouldBlock;
#endif
    const std::string chunk(65536, 'x');
    const auto start = std::chrono::steady_clock::now();
    int error = 0;
    std::size_t total = 0;
    // The queues of both ends fill up; then a send waits out the time-out.
    while (error == 0 && total < (std::size_t{256} << 20)) {
        std::size_t sent = 0;
        error = platform::Send(pair.client, chunk.data(), chunk.size(), sent);
        total += sent;
    }
    EXPECT_EQ(error, expected) << total << " bytes went";
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(30));
}

}  // namespace
