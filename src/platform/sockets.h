// Stream sockets behind one small interface: Winsock 2 on Windows, BSD sockets elsewhere. A
// Socket owns its connection or listener and closes it with itself; every call that can fail
// returns a Result, whose error says the kind of failure and the system's own code.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

enum class AddressFamily { kAny, kIPv4, kIPv6 };

// A resolved socket address, kept as the system's own bytes.
struct ResolvedAddress {
    alignas(8) std::array<unsigned char, 128> storage{};
    int length = 0;
    AddressFamily family = AddressFamily::kAny;
};

struct SocketAddress {
    std::string ip;
    int port = 0;
};

// Starts the socket library (Windows Sockets 2.2) once per process. The calls below start it
// themselves when nobody did.
Result<void> StartSockets();

// Resolves address and port texts; a dotted IPv4 address selects IPv4, an IPv6 address IPv6,
// anything else is looked up by name, preferring IPv4 addresses when asked.
Result<ResolvedAddress> ResolveAddress(std::string_view ip, std::string_view port, bool prefer_ip4);

class Socket {
public:
    // None: every call fails, and closing it does nothing.
    Socket() noexcept = default;
    ~Socket() { Close(); }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    Socket(Socket&& other) noexcept : handle_(other.Release()) {}
    Socket& operator=(Socket&& other) noexcept {
        if (this != &other) {
            Close();
            handle_ = other.Release();
        }
        return *this;
    }

    // A new stream socket for TCP.
    static Result<Socket> Stream(AddressFamily family);

    bool IsOpen() const noexcept { return handle_ != kNone; }
    // Closes it now; closing a connection that is broken already is silent.
    void Close() noexcept;

    Result<void> SetLinger(bool enabled, int seconds) const;
    Result<void> SetNoDelay(bool enabled) const;
    // Bounds a blocking send; a send that cannot go on within the time fails as kWouldBlock
    // (POSIX) or kTimedOut (Windows, where the socket is of no further use after it). A listener's
    // is handed on to each connection it accepts, which then needs no call of its own.
    Result<void> SetSendTimeout(int milliseconds) const;
    // Bounds a blocking Accept on a listener: one that no connection came to within the time fails
    // as kWouldBlock. Its connections inherit it, which the reads here never wait on.
    Result<void> SetAcceptTimeout(int milliseconds) const;
    // On a listener: a connection is accepted once its first bytes are there (or after about the
    // seconds given without any), so a worker does not wait for the request it was woken for.
    // Where the system has no such option (Windows) it does nothing.
    Result<void> DeferAcceptUntilData(int seconds) const;
    // Lets a listener bind a port that connections closed a moment ago still hold (TIME_WAIT), as
    // Windows allows by itself; never lets two listeners share a port.
    Result<void> AllowRebind() const;
    // A listener in non-blocking mode answers Accept with kWouldBlock when no connection waits.
    Result<void> SetNonBlocking(bool enabled) const;

    Result<void> Bind(const ResolvedAddress& address) const;
    Result<void> Listen() const;
    // The connection is a blocking socket, whatever the mode of the listener; peer, when given,
    // gets its address from the same call.
    Result<Socket> Accept(SocketAddress* peer = nullptr) const;
    // Wakes every Accept waiting on the listener and fails every later one, at once, where the
    // system can (POSIX); elsewhere they wake at their time-out, and kUnsupported says so.
    Result<void> StopAccepting() const;
    Result<void> Connect(const ResolvedAddress& address) const;

    // Waits up to timeout_ms (-1 for no limit) for readability (data, a closed peer or, on a
    // listening socket, a connection) or for writability; false when the time ran out.
    Result<bool> WaitReadable(int timeout_ms) const;
    Result<bool> WaitWritable(int timeout_ms) const;

    // Up to capacity bytes of what has already arrived, without waiting for more: kWouldBlock when
    // nothing has, kPeerClosed when the peer closed. Where the system cannot tell a closed peer
    // from an empty queue without waiting (Windows), a closed peer too fails as kWouldBlock.
    Result<std::size_t> ReceiveWaiting(char* buffer, std::size_t capacity) const;

    // Sends up to length bytes on a blocking socket; the result tells how many went. kWouldBlock
    // or kTimedOut when nothing could go within the send time-out.
    Result<std::size_t> Send(const char* data, std::size_t length) const;
    Result<std::size_t> Send(std::string_view data) const { return Send(data.data(), data.size()); }
    Result<void> ShutdownSend() const;

    Result<SocketAddress> PeerAddress() const;
    Result<SocketAddress> LocalAddress() const;

private:
    // The backends' way to the system's handle, which nothing above them sees.
    friend struct SocketAccess;
    using Handle = std::intptr_t;
    static constexpr Handle kNone = -1;

    explicit Socket(Handle handle) noexcept : handle_(handle) {}
    Handle Release() noexcept {
        const Handle handle = handle_;
        handle_ = kNone;
        return handle;
    }

    Handle handle_ = kNone;
};

}  // namespace platform
