// BSD sockets with errno mapped to the Windows Sockets codes the layer above reports.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <string>

#include "platform/posix/socket_errors.h"
#include "platform/socket_addresses.inc"
#include "platform/socket_error_words.h"
#include "platform/sockets.h"

namespace platform {

namespace posix {

int WsaCodeOf(int error) {
    switch (error) {
        case 0:
            return 0;
        case EINTR:
            return wsa::kInterrupted;
        case EINVAL:
            return wsa::kInvalidArgument;
        case EAGAIN:
            return wsa::kWouldBlock;
        case EINPROGRESS:
            return wsa::kInProgress;
        case ENOTSOCK:
        case EBADF:
            return wsa::kNotSocket;
        case EAFNOSUPPORT:
            return wsa::kAddressFamily;
        case EADDRINUSE:
            return wsa::kAddressInUse;
        case EADDRNOTAVAIL:
            return wsa::kAddressNotAvailable;
        case ENETDOWN:
            return wsa::kNetworkDown;
        case ECONNABORTED:
            return wsa::kConnectionAborted;
        case ECONNRESET:
        case EPIPE:
            return wsa::kConnectionReset;
        case ENOBUFS:
        case ENOMEM:
            return wsa::kNoBuffers;
        case ENOTCONN:
            return wsa::kNotConnected;
        case ETIMEDOUT:
            return wsa::kTimedOut;
        case ECONNREFUSED:
            return wsa::kConnectionRefused;
        default:
            return 10000 + error;
    }
}

}  // namespace posix

namespace {

using posix::WsaCodeOf;

std::string LookupFailureText(int status) {
    return gai_strerror(status);
}

int LastError() {
    return WsaCodeOf(errno);
}

int Fd(SocketHandle handle) {
    return static_cast<int>(handle);
}

int WaitFor(SocketHandle handle, short events, int timeout_ms, bool& ready) {
    ready = false;
    pollfd entry{Fd(handle), events, 0};
    for (;;) {
        const int n = poll(&entry, 1, timeout_ms < 0 ? -1 : timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastError();
        if (n > 0 && (entry.revents & POLLNVAL)) return wsa::kNotSocket;
        ready = n > 0;
        return 0;
    }
}

}  // namespace

int StartSockets() {
    return 0;
}

int CreateStreamSocket(AddressFamily family, SocketHandle& out) {
    const int domain = family == AddressFamily::kIPv6 ? AF_INET6 : AF_INET;
    const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) {
        out = kInvalidSocket;
        return LastError();
    }
    out = fd;
    return 0;
}

void CloseSocket(SocketHandle handle) {
    if (handle != kInvalidSocket) close(Fd(handle));
}

int SetLinger(SocketHandle handle, bool enabled, int seconds) {
    linger value{enabled ? 1 : 0, seconds};
    return setsockopt(Fd(handle), SOL_SOCKET, SO_LINGER, &value, sizeof value) == 0 ? 0 : LastError();
}

int SetNoDelay(SocketHandle handle, bool enabled) {
    const int value = enabled ? 1 : 0;
    return setsockopt(Fd(handle), IPPROTO_TCP, TCP_NODELAY, &value, sizeof value) == 0 ? 0 : LastError();
}

int SetSendTimeout(SocketHandle handle, int milliseconds) {
    timeval value{milliseconds / 1000, (milliseconds % 1000) * 1000};
    return setsockopt(Fd(handle), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) == 0 ? 0 : LastError();
}

int AllowRebind(SocketHandle handle) {
    const int value = 1;
    return setsockopt(Fd(handle), SOL_SOCKET, SO_REUSEADDR, &value, sizeof value) == 0 ? 0 : LastError();
}

int Bind(SocketHandle handle, const ResolvedAddress& address) {
    return bind(Fd(handle), reinterpret_cast<const sockaddr*>(address.storage.data()),
                static_cast<socklen_t>(address.length)) == 0
               ? 0
               : LastError();
}

int Listen(SocketHandle handle) {
    return listen(Fd(handle), SOMAXCONN) == 0 ? 0 : LastError();
}

int Accept(SocketHandle listener, SocketHandle& out) {
    for (;;) {
        const int fd = accept4(Fd(listener), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            out = fd;
            return 0;
        }
        if (errno == EINTR) continue;
        out = kInvalidSocket;
        return LastError();
    }
}

int SetNonBlocking(SocketHandle handle, bool enabled) {
    const int flags = fcntl(Fd(handle), F_GETFL, 0);
    if (flags < 0) return LastError();
    const int wanted = enabled ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK);
    return fcntl(Fd(handle), F_SETFL, wanted) == 0 ? 0 : LastError();
}

int Connect(SocketHandle handle, const ResolvedAddress& address) {
    return connect(Fd(handle), reinterpret_cast<const sockaddr*>(address.storage.data()),
                   static_cast<socklen_t>(address.length)) == 0
               ? 0
               : LastError();
}

int WaitReadable(SocketHandle handle, int timeout_ms, bool& ready) {
    return WaitFor(handle, POLLIN, timeout_ms, ready);
}

int WaitWritable(SocketHandle handle, int timeout_ms, bool& ready) {
    return WaitFor(handle, POLLOUT, timeout_ms, ready);
}

ReceiveStatus ReceiveWaiting(SocketHandle handle, char* buffer, std::size_t capacity, std::size_t& received,
                             int& error) {
    received = 0;
    error = 0;
    for (;;) {
        const ssize_t n = recv(Fd(handle), buffer, capacity, MSG_DONTWAIT);
        if (n > 0) {
            received = static_cast<std::size_t>(n);
            return ReceiveStatus::kData;
        }
        if (n == 0) return ReceiveStatus::kPeerClosed;
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) return ReceiveStatus::kNothingWaiting;
        error = LastError();
        return ReceiveStatus::kError;
    }
}

int Send(SocketHandle handle, const char* data, std::size_t length, std::size_t& sent) {
    sent = 0;
    for (;;) {
        const ssize_t n = send(Fd(handle), data, length, MSG_NOSIGNAL);
        if (n >= 0) {
            sent = static_cast<std::size_t>(n);
            return 0;
        }
        if (errno == EINTR) continue;
        return LastError();
    }
}

int ShutdownSend(SocketHandle handle) {
    return shutdown(Fd(handle), SHUT_WR) == 0 ? 0 : LastError();
}

int PeerAddress(SocketHandle handle, SocketAddress& out) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (getpeername(Fd(handle), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return LastError();
    return AddressOf(storage, out);
}

int LocalAddress(SocketHandle handle, SocketAddress& out) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (getsockname(Fd(handle), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return LastError();
    return AddressOf(storage, out);
}

std::string SocketErrorText(int code) {
    if (const std::string_view words = KnownSocketErrorWords(code); !words.empty()) return std::string(words);
    // The codes without a Windows Sockets counterpart are 10000 plus the errno.
    std::string text = code > 10000 ? std::strerror(code - 10000) : "error " + std::to_string(code);
    if (!text.empty()) text[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace platform
