// A tiny HTTP client over real loopback sockets, for tests that talk to a server byte by byte.
#pragma once

#include <cerrno>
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
    RawConnection(RawConnection&& other) noexcept = default;
    RawConnection& operator=(RawConnection&&) = delete;

    bool Connect(int port, std::string_view from = "127.0.0.1");
    bool connected() const { return socket_.IsOpen(); }
    bool Send(std::string_view bytes);
    void ShutdownSend();
    // Everything until the peer closes or timeout_ms passes without new data.
    std::string ReadAll(int timeout_ms = 10000);
    // True when the peer closed the connection (or reset it) within timeout_ms without sending a byte.
    bool ClosedWithoutData(int timeout_ms);
    void Close();

private:
    platform::Socket socket_;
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

// The system's own number for an address and port that another socket holds, as a server says it
// after the reason: the Windows Sockets code from a Windows program, errno from any other.
inline std::string AddressInUseCode(bool windows_program) {
    return windows_program ? "10048" : std::to_string(EADDRINUSE);
}
#ifdef _WIN32
inline constexpr bool kWindowsProgram = true;
#else
inline constexpr bool kWindowsProgram = false;
#endif

// Another program's listener on 127.0.0.1:port, which holds the port until it is closed.
class ListeningSocket {
public:
    explicit ListeningSocket(int port);
    ~ListeningSocket() { Close(); }
    ListeningSocket(const ListeningSocket&) = delete;
    ListeningSocket& operator=(const ListeningSocket&) = delete;

    bool listening() const { return socket_.IsOpen(); }
    void Close();

private:
    platform::Socket socket_;
};

}  // namespace testing_support
