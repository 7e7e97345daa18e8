// Windows Sockets 2, its failures as WSAGetLastError says them.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <string>

#include "platform/socket_access.h"
#include "platform/socket_addresses.inc"
#include "platform/sockets.h"
#include "platform/win32/errors.h"

namespace platform {
namespace {

// getaddrinfo fails with a Windows Sockets code, which the system's messages know.
SystemError LookupFailure(int status) {
    return win32::ErrorOf(static_cast<DWORD>(status));
}

SOCKET Native(const Socket& socket) {
    return static_cast<SOCKET>(SocketAccess::HandleOf(socket));
}

SystemError LastSocketError() {
    return win32::ErrorOf(static_cast<DWORD>(WSAGetLastError()));
}

Result<void> Done(int status) {
    if (status != SOCKET_ERROR) return {};
    return LastSocketError();
}

int ClampToInt(std::size_t length) {
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

template <typename T>
Result<void> SetOption(const Socket& socket, int level, int name, const T& value) {
    return Done(setsockopt(Native(socket), level, name, reinterpret_cast<const char*>(&value), sizeof value));
}

Result<bool> WaitFor(const Socket& socket, bool for_reading, int timeout_ms) {
    // One socket: filled by hand, since FD_SET's casts trip the warnings we build with.
    fd_set set{};
    set.fd_count = 1;
    set.fd_array[0] = Native(socket);
    timeval limit{};
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = (timeout_ms % 1000) * 1000;
    const int n = select(0, for_reading ? &set : nullptr, for_reading ? nullptr : &set, nullptr,
                         timeout_ms < 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR) return LastSocketError();
    return n > 0;
}

Result<SocketAddress> AddressOfCall(int(WSAAPI* call)(SOCKET, sockaddr*, int*), SOCKET socket) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (call(socket, reinterpret_cast<sockaddr*>(&storage), &length) == SOCKET_ERROR)
        return LastSocketError();
    return SocketAddressOf(storage);
}

}  // namespace

Result<void> StartSockets() {
    // Once per process, whoever asks first: the program's start or the first socket a test makes.
    static const int result = [] {
        WSADATA data{};
        return WSAStartup(0x0202, &data);  // version 2.2
    }();
    if (result == 0) return {};
    return win32::ErrorOf(static_cast<DWORD>(result));
}

Result<Socket> Socket::Stream(AddressFamily family) {
    if (Result<void> started = StartSockets(); !started.ok()) return std::move(started).Error();
    const int domain = family == AddressFamily::kIPv6 ? AF_INET6 : AF_INET;
    const SOCKET s = socket(domain, SOCK_STREAM, IPPROTO_TCP);
    if (s == INVALID_SOCKET) return LastSocketError();
    return Socket(static_cast<Handle>(s));
}

void Socket::Close() noexcept {
    if (handle_ != kNone) closesocket(static_cast<SOCKET>(Release()));
}

Result<void> Socket::SetLinger(bool enabled, int seconds) const {
    linger value{};
    value.l_onoff = enabled ? 1 : 0;
    value.l_linger = static_cast<u_short>(seconds);
    return SetOption(*this, SOL_SOCKET, SO_LINGER, value);
}

Result<void> Socket::SetNoDelay(bool enabled) const {
    const BOOL value = enabled ? TRUE : FALSE;
    return SetOption(*this, IPPROTO_TCP, TCP_NODELAY, value);
}

Result<void> Socket::SetSendTimeout(int milliseconds) const {
    const DWORD value = milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds);
    return SetOption(*this, SOL_SOCKET, SO_SNDTIMEO, value);
}

Result<void> Socket::SetAcceptTimeout(int milliseconds) const {
    // Windows applies a receive time-out to recv only; Accept reads it back and waits that long.
    const DWORD value = milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds);
    return SetOption(*this, SOL_SOCKET, SO_RCVTIMEO, value);
}

Result<void> Socket::DeferAcceptUntilData(int) const {
    return {};
}

Result<void> Socket::AllowRebind() const {
    // Windows binds over TIME_WAIT by itself; SO_REUSEADDR would let another program share the port.
    return {};
}

Result<void> Socket::SetNonBlocking(bool enabled) const {
    u_long mode = enabled ? 1 : 0;
    return Done(ioctlsocket(Native(*this), static_cast<long>(FIONBIO), &mode));
}

Result<void> Socket::Bind(const ResolvedAddress& address) const {
    return Done(
        bind(Native(*this), reinterpret_cast<const sockaddr*>(address.storage.data()), address.length));
}

Result<void> Socket::Listen() const {
    return Done(listen(Native(*this), SOMAXCONN));
}

Result<Socket> Socket::Accept(SocketAddress* peer) const {
    const auto option = [this](int name) {
        DWORD value = 0;
        int length = sizeof value;
        if (getsockopt(Native(*this), SOL_SOCKET, name, reinterpret_cast<char*>(&value), &length) != 0)
            value = 0;
        return value;
    };
    if (const DWORD wait = option(SO_RCVTIMEO); wait != 0) {
        Result<bool> ready = WaitFor(*this, true, static_cast<int>(wait));
        if (!ready.ok()) return std::move(ready).Error();
        if (!ready.Value()) return SystemError{ErrorKind::kWouldBlock, WSAEWOULDBLOCK};
    }
    sockaddr_storage storage{};
    int length = sizeof storage;
    const SOCKET s = accept(Native(*this), reinterpret_cast<sockaddr*>(&storage), &length);
    if (s == INVALID_SOCKET) return LastSocketError();
    Socket connection(static_cast<Handle>(s));
    if (peer) *peer = SocketAddressOf(storage).ValueOr({});
    // Windows hands the listener's non-blocking mode on to the connection; workers block.
    IgnoreFailure(connection.SetNonBlocking(false));
    // The listener's send time-out is the connection's, as POSIX systems hand it on.
    if (const DWORD send_timeout = option(SO_SNDTIMEO); send_timeout != 0)
        IgnoreFailure(SetOption(connection, SOL_SOCKET, SO_SNDTIMEO, send_timeout));
    return connection;
}

Result<void> Socket::StopAccepting() const {
    return SystemError{ErrorKind::kUnsupported};
}

Result<void> Socket::Connect(const ResolvedAddress& address) const {
    return Done(
        connect(Native(*this), reinterpret_cast<const sockaddr*>(address.storage.data()), address.length));
}

Result<bool> Socket::WaitReadable(int timeout_ms) const {
    return WaitFor(*this, true, timeout_ms);
}

Result<bool> Socket::WaitWritable(int timeout_ms) const {
    return WaitFor(*this, false, timeout_ms);
}

Result<std::size_t> Socket::ReceiveWaiting(char* buffer, std::size_t capacity) const {
    u_long waiting = 0;
    if (ioctlsocket(Native(*this), FIONREAD, &waiting) == SOCKET_ERROR) return LastSocketError();
    // A closed peer also shows as nothing waiting; only a recv that may block could tell it apart.
    if (waiting == 0) return SystemError{ErrorKind::kWouldBlock, WSAEWOULDBLOCK};
    const int n = recv(Native(*this), buffer, ClampToInt(capacity), 0);
    if (n == SOCKET_ERROR) return LastSocketError();
    if (n == 0) return SystemError{ErrorKind::kPeerClosed};
    return static_cast<std::size_t>(n);
}

Result<std::size_t> Socket::Send(const char* data, std::size_t length) const {
    const int n = send(Native(*this), data, ClampToInt(length), 0);
    if (n == SOCKET_ERROR) return LastSocketError();
    return static_cast<std::size_t>(n);
}

Result<void> Socket::ShutdownSend() const {
    return Done(shutdown(Native(*this), SD_SEND));
}

Result<SocketAddress> Socket::PeerAddress() const {
    return AddressOfCall(getpeername, Native(*this));
}

Result<SocketAddress> Socket::LocalAddress() const {
    return AddressOfCall(getsockname, Native(*this));
}

}  // namespace platform
