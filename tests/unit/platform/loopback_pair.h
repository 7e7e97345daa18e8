// A listener on a loopback port with one connection accepted from it, both ends open.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "platform/sockets.h"

namespace platform_testing {

using platform::SocketHandle;

inline void CloseIfOpen(SocketHandle& handle) {
    platform::CloseSocket(handle);
    handle = platform::kInvalidSocket;
}

struct LoopbackPair {
    SocketHandle listener = platform::kInvalidSocket;
    SocketHandle client = platform::kInvalidSocket;
    SocketHandle server = platform::kInvalidSocket;
    int port = 0;

    ~LoopbackPair() {
        CloseIfOpen(client);
        CloseIfOpen(server);
        CloseIfOpen(listener);
    }

    void Open() {
        ASSERT_EQ(platform::StartSockets(), 0);
        platform::ResolvedAddress any_port;
        ASSERT_EQ(platform::ResolveAddress("127.0.0.1", "0", true, any_port), 0);
        ASSERT_EQ(platform::CreateStreamSocket(any_port.family, listener), 0);
        ASSERT_EQ(platform::Bind(listener, any_port), 0);
        ASSERT_EQ(platform::Listen(listener), 0);
        platform::SocketAddress local;
        ASSERT_EQ(platform::LocalAddress(listener, local), 0);
        port = local.port;
        ASSERT_GT(port, 0);

        platform::ResolvedAddress target;
        ASSERT_EQ(platform::ResolveAddress("127.0.0.1", std::to_string(port), true, target), 0);
        ASSERT_EQ(platform::CreateStreamSocket(target.family, client), 0);
        ASSERT_EQ(platform::Connect(client, target), 0);
        bool ready = false;
        ASSERT_EQ(platform::WaitReadable(listener, 5000, ready), 0);
        ASSERT_TRUE(ready) << "a waiting connection makes the listener readable";
        ASSERT_EQ(platform::Accept(listener, server), 0);
    }
};

}  // namespace platform_testing
