// A tiny HTTP client over real loopback sockets, for tests that talk to a server byte by byte.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/sockets.h"

namespace testing_support {

// One client connection to 127.0.0.1, from 127.0.0.1 or another loopback address.
class RawConnection {
public:
    RawConnection() = default;
    explicit RawConnection(int port, std::string_view from = "127.0.0.1") { Connect(port, from); }
    ~RawConnection() { Close(); }
    RawConnection(RawConnection&& other) noexcept : handle_(other.handle_) {
        other.handle_ = platform::kInvalidSocket;
    }
    RawConnection& operator=(RawConnection&&) = delete;

    bool Connect(int port, std::string_view from = "127.0.0.1");
    bool connected() const { return handle_ != platform::kInvalidSocket; }
    bool Send(std::string_view bytes);
    void ShutdownSend();
    // Everything until the peer closes or timeout_ms passes without new data.
    std::string ReadAll(int timeout_ms = 10000);
    // True when the peer closed the connection (or reset it) within timeout_ms without sending a byte.
    bool ClosedWithoutData(int timeout_ms);
    void Close();

private:
    platform::SocketHandle handle_ = platform::kInvalidSocket;
};

struct HttpReply {
    std::string raw;
    int status = -1;  // -1: no status line
    std::vector<std::string> headers;
    std::string body;

    // The value of the first header line with this name (compared without regard to case).
    std::string Header(std::string_view name) const;
    bool HasHeader(std::string_view name) const;
};

// Splits a raw response into status, header lines and body.
HttpReply ParseReply(std::string raw);

// Sends request whole on a new connection and reads the reply until the server closes.
HttpReply Exchange(int port, std::string_view request, int timeout_ms = 10000);
HttpReply Get(int port, std::string_view target);

// The header line "Authorization: Basic ..." for these credentials.
std::string BasicAuthorization(std::string_view user, std::string_view password);
// A GET request line with the header lines given, each ended by CR LF, and the empty line.
std::string GetRequest(std::string_view target, std::string_view header_lines = "");

// A port on 127.0.0.1 that was free a moment ago.
int FreeLoopbackPort();

// Another program's listener on 127.0.0.1:port, which holds the port until it is closed.
class ListeningSocket {
public:
    explicit ListeningSocket(int port);
    ~ListeningSocket() { Close(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool listening() const { return handle_ != platform::kInvalidSocket; }
    void Close();

private:
    platform::SocketHandle handle_ = platform::kInvalidSocket;
};

}  // namespace testing_support
