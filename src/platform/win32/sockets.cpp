// Windows Sockets 2: the error codes are already the ones the interface reports.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <climits>
#include <string>

#include "platform/socket_addresses.inc"
#include "platform/socket_error_words.h"
#include "platform/sockets.h"
#include "platform/win32/system_message.h"

namespace platform {
namespace {

// getaddrinfo fails with a Windows Sockets code, which the system's messages know.
std::string LookupFailureText(int status) {
    return win32::SystemMessage(static_cast<DWORD>(status));
}

SOCKET Native(SocketHandle handle) {
    return static_cast<SOCKET>(handle);
}

SocketHandle Handle(SOCKET socket) {
    return socket == INVALID_SOCKET ? kInvalidSocket : static_cast<SocketHandle>(socket);
}

int LastError() {
    return WSAGetLastError();
}

// The error code of a call that returned status: 0 when it succeeded.
int CodeOf(int status) {
    return status == SOCKET_ERROR ? LastError() : 0;
}

int ClampToInt(std::size_t length) {
    return length > INT_MAX ? INT_MAX : static_cast<int>(length);
}

template <typename T>
int SetOption(SocketHandle handle, int level, int name, const T& value) {
    return CodeOf(
        setsockopt(Native(handle), level, name, reinterpret_cast<const char*>(&value), sizeof value));
}

int WaitFor(SocketHandle handle, bool for_reading, int timeout_ms, bool& ready) {
    ready = false;
    // One socket: filled by hand, since FD_SET's casts trip the warnings we build with.
    fd_set set{};
    set.fd_count = 1;
    set.fd_array[0] = Native(handle);
    timeval limit{};
    limit.tv_sec = timeout_ms / 1000;
    limit.tv_usec = (timeout_ms % 1000) * 1000;
    const int n = select(0, for_reading ? &set : nullptr, for_reading ? nullptr : &set, nullptr,
                         timeout_ms < 0 ? nullptr : &limit);
    if (n == SOCKET_ERROR) return LastError();
    ready = n > 0;
    return 0;
}

}  // namespace

int StartSockets() {
    // Once per process, whoever asks first: the program's start or the first socket a test makes.
    static const int result = [] {
        WSADATA data{};
        return WSAStartup(0x0202, &data);  // version 2.2
    }();
    return result;
}

int CreateStreamSocket(AddressFamily family, SocketHandle& out) {
    out = kInvalidSocket;
    if (const int started = StartSockets(); started != 0) return started;
    const int domain = family == AddressFamily::kIPv6 ? AF_INET6 : AF_INET;
    const SOCKET s = socket(domain, SOCK_STREAM, IPPROTO_TCP);
    out = Handle(s);
    return s == INVALID_SOCKET ? LastError() : 0;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) closesocket(Native(handle));
}

int SetLinger(SocketHandle handle, bool enabled, int seconds) {
    linger value{};
    value.l_onoff = enabled ? 1 : 0;
    value.l_linger = static_cast<u_short>(seconds);
    return SetOption(handle, SOL_SOCKET, SO_LINGER, value);
}

int SetNoDelay(SocketHandle handle, bool enabled) {
    const BOOL value = enabled ? TRUE : FALSE;
    return SetOption(handle, IPPROTO_TCP, TCP_NODELAY, value);
}

int SetSendTimeout(SocketHandle handle, int milliseconds) {
    const DWORD value = milliseconds < 0 ? 0 : static_cast<DWORD>(milliseconds);
    return SetOption(handle, SOL_SOCKET, SO_SNDTIMEO, value);
}

int AllowRebind(SocketHandle) {
    // Windows binds over TIME_WAIT by itself; SO_REUSEADDR would let another program share the port.
    return 0;
}

int Bind(SocketHandle handle, const ResolvedAddress& address) {
    return CodeOf(
        bind(Native(handle), reinterpret_cast<const sockaddr*>(address.storage.data()), address.length));
}

int Listen(SocketHandle handle) {
    return CodeOf(listen(Native(handle), SOMAXCONN));
}

int SetNonBlocking(SocketHandle handle, bool enabled) {
    u_long mode = enabled ? 1 : 0;
    return CodeOf(ioctlsocket(Native(handle), static_cast<long>(FIONBIO), &mode));
}

int Accept(SocketHandle listener, SocketHandle& out) {
    const SOCKET s = accept(Native(listener), nullptr, nullptr);
    out = Handle(s);
    if (s == INVALID_SOCKET) return LastError();
    // Windows hands the listener's non-blocking mode on to the connection; workers block.
    SetNonBlocking(out, false);
    return 0;
}

int Connect(SocketHandle handle, const ResolvedAddress& address) {
    return CodeOf(
        connect(Native(handle), reinterpret_cast<const sockaddr*>(address.storage.data()), address.length));
}

int WaitReadable(SocketHandle handle, int timeout_ms, bool& ready) {
    return WaitFor(handle, true, timeout_ms, ready);
}

int WaitWritable(SocketHandle handle, int timeout_ms, bool& ready) {
    return WaitFor(handle, false, timeout_ms, ready);
}

ReceiveStatus ReceiveWaiting(SocketHandle handle, char* buffer, std::size_t capacity, std::size_t& received,
                             int& error) {
    received = 0;
    error = 0;
    u_long waiting = 0;
    if (ioctlsocket(Native(handle), FIONREAD, &waiting) == SOCKET_ERROR) {
        error = LastError();
        return ReceiveStatus::kError;
    }
    // A closed peer also shows as nothing waiting; only a recv that may block could tell it apart.
    if (waiting == 0) return ReceiveStatus::kNothingWaiting;
    const int n = recv(Native(handle), buffer, ClampToInt(capacity), 0);
    if (n == SOCKET_ERROR) {
        error = LastError();
        return ReceiveStatus::kError;
    }
    if (n == 0) return ReceiveStatus::kPeerClosed;
    received = static_cast<std::size_t>(n);
    return ReceiveStatus::kData;
}

int Send(SocketHandle handle, const char* data, std::size_t length, std::size_t& sent) {
    sent = 0;
    const int n = send(Native(handle), data, ClampToInt(length), 0);
    if (n == SOCKET_ERROR) return LastError();
    sent = static_cast<std::size_t>(n);
    return 0;
}

int ShutdownSend(SocketHandle handle) {
    return CodeOf(shutdown(Native(handle), SD_SEND));
}

int PeerAddress(SocketHandle handle, SocketAddress& out) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (getpeername(Native(handle), reinterpret_cast<sockaddr*>(&storage), &length) == SOCKET_ERROR) {
        return LastError();
    }
    return AddressOf(storage, out);
}

int LocalAddress(SocketHandle handle, SocketAddress& out) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (getsockname(Native(handle), reinterpret_cast<sockaddr*>(&storage), &length) == SOCKET_ERROR) {
        return LastError();
    }
    return AddressOf(storage, out);
}

std::string SocketErrorText(int code) {
    if (const std::string_view words = KnownSocketErrorWords(code); !words.empty()) return std::string(words);
    std::string text = win32::SystemMessage(static_cast<DWORD>(code));
    // A sentence of the system's, to follow a colon.
    if (!text.empty() && text.back() == '.') text.pop_back();
    return text;
}

}  // namespace platform
