// A listener on a loopback port with one connection accepted from it, both ends open.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/sockets.h"

namespace platform_testing {

// The value of a call that must succeed for the test to go on.
template <typename T>
T Must(platform::Result<T> result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : platform::Describe(result.Error()));
    return std::move(result).Value();
}

struct LoopbackPair {
    platform::Socket listener;
    platform::Socket client;
    platform::Socket server;
    int port = 0;
    platform::SocketAddress accepted_peer;  // as the accept gave it

    // prepare sets the listener up before the connection comes.
    void Open(const std::function<void(const platform::Socket& listener)>& prepare = {}) {
        ASSERT_TRUE(platform::StartSockets().ok());
        const auto any_port = platform::ResolveAddress("127.0.0.1", "0", true);
        ASSERT_TRUE(any_port.ok());
        auto made = platform::Socket::Stream(any_port.Value().family);
        ASSERT_TRUE(made.ok());
        listener = std::move(made).Value();
        ASSERT_TRUE(listener.Bind(any_port.Value()).ok());
        ASSERT_TRUE(listener.Listen().ok());
        const auto local = listener.LocalAddress();
        ASSERT_TRUE(local.ok());
        port = local.Value().port;
        ASSERT_GT(port, 0);
        if (prepare) prepare(listener);

        const auto target = platform::ResolveAddress("127.0.0.1", std::to_string(port), true);
        ASSERT_TRUE(target.ok());
        made = platform::Socket::Stream(target.Value().family);
        ASSERT_TRUE(made.ok());
        client = std::move(made).Value();
        ASSERT_TRUE(client.Connect(target.Value()).ok());
        const auto ready = listener.WaitReadable(5000);
        ASSERT_TRUE(ready.ok() && ready.Value()) << "a waiting connection makes the listener readable";
        auto accepted = listener.Accept(&accepted_peer);
        ASSERT_TRUE(accepted.ok());
        server = std::move(accepted).Value();
    }
};

}  // namespace platform_testing
