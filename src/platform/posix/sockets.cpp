// BSD sockets, their failures as errno says them.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "platform/posix/errors.h"
#include "platform/socket_access.h"
#include "platform/socket_addresses.inc"
#include "platform/sockets.h"

namespace platform {
namespace {

using posix::LastErrno;

SystemError LookupFailure(int status) {
    // The resolver's own numbers are not errno's, so its words go with it.
    const bool missing =
        status == EAI_NONAME || status == EAI_NODATA || status == EAI_AGAIN || status == EAI_FAIL;
    return {missing ? ErrorKind::kHostNotFound : ErrorKind::kOther, status, gai_strerror(status)};
}

int Fd(const Socket& socket) {
    return static_cast<int>(SocketAccess::HandleOf(socket));
}

Result<void> Done(int status) {
    if (status == 0) return {};
    return LastErrno();
}

template <typename T>
Result<void> SetOption(const Socket& socket, int level, int name, const T& value) {
    return Done(setsockopt(Fd(socket), level, name, &value, sizeof value));
}

Result<bool> WaitFor(const Socket& socket, short events, int timeout_ms) {
    pollfd entry{Fd(socket), events, 0};
    for (;;) {
        const int n = poll(&entry, 1, timeout_ms < 0 ? -1 : timeout_ms);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return LastErrno();
        if (n > 0 && (entry.revents & POLLNVAL)) return posix::ErrnoError(EBADF);
        return n > 0;
    }
}

Result<SocketAddress> AddressOfCall(int (*call)(int, sockaddr*, socklen_t*), int fd) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (call(fd, reinterpret_cast<sockaddr*>(&storage), &length) != 0) return LastErrno();
    return SocketAddressOf(storage);
}

}  // namespace

Result<void> StartSockets() {
    return {};
}

Result<Socket> Socket::Stream(AddressFamily family) {
    const int domain = family == AddressFamily::kIPv6 ? AF_INET6 : AF_INET;
    const int fd = socket(domain, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP);
    if (fd < 0) return LastErrno();
    return Socket(fd);
}

void Socket::Close() noexcept {
    if (handle_ != kNone) close(static_cast<int>(Release()));
}

Result<void> Socket::SetLinger(bool enabled, int seconds) const {
    return SetOption(*this, SOL_SOCKET, SO_LINGER, linger{enabled ? 1 : 0, seconds});
}

Result<void> Socket::SetNoDelay(bool enabled) const {
    return SetOption(*this, IPPROTO_TCP, TCP_NODELAY, enabled ? 1 : 0);
}

Result<void> Socket::SetSendTimeout(int milliseconds) const {
    return SetOption(*this, SOL_SOCKET, SO_SNDTIMEO,
                     timeval{milliseconds / 1000, (milliseconds % 1000) * 1000});
}

Result<void> Socket::SetAcceptTimeout(int milliseconds) const {
    // The system applies a listener's receive time-out to accept.
    return SetOption(*this, SOL_SOCKET, SO_RCVTIMEO,
                     timeval{milliseconds / 1000, (milliseconds % 1000) * 1000});
}

Result<void> Socket::DeferAcceptUntilData(int seconds) const {
#ifdef TCP_DEFER_ACCEPT
    return SetOption(*this, IPPROTO_TCP, TCP_DEFER_ACCEPT, seconds);
#else
    static_cast<void>(seconds);
    return {};
#endif
}

Result<void> Socket::AllowRebind() const {
    return SetOption(*this, SOL_SOCKET, SO_REUSEADDR, 1);
}

Result<void> Socket::SetNonBlocking(bool enabled) const {
    const int flags = fcntl(Fd(*this), F_GETFL, 0);
    if (flags < 0) return LastErrno();
    return Done(fcntl(Fd(*this), F_SETFL, enabled ? (flags | O_NONBLOCK) : (flags & ~O_NONBLOCK)));
}

Result<void> Socket::Bind(const ResolvedAddress& address) const {
    return Done(bind(Fd(*this), reinterpret_cast<const sockaddr*>(address.storage.data()),
                     static_cast<socklen_t>(address.length)));
}

Result<void> Socket::Listen() const {
    return Done(listen(Fd(*this), SOMAXCONN));
}

Result<Socket> Socket::Accept(SocketAddress* peer) const {
    sockaddr_storage storage{};
    for (;;) {
        socklen_t length = sizeof storage;
        const int fd = peer ? accept4(Fd(*this), reinterpret_cast<sockaddr*>(&storage), &length, SOCK_CLOEXEC)
                            : accept4(Fd(*this), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd >= 0) {
            if (peer) *peer = SocketAddressOf(storage).ValueOr({});
            return Socket(fd);
        }
        if (errno != EINTR) return LastErrno();
    }
}

Result<void> Socket::StopAccepting() const {
    // A listener shut down for reading wakes whoever waits in accept, with EINVAL.
    return Done(shutdown(Fd(*this), SHUT_RD));
}

Result<void> Socket::Connect(const ResolvedAddress& address) const {
    return Done(connect(Fd(*this), reinterpret_cast<const sockaddr*>(address.storage.data()),
                        static_cast<socklen_t>(address.length)));
}

Result<bool> Socket::WaitReadable(int timeout_ms) const {
    return WaitFor(*this, POLLIN, timeout_ms);
}

Result<bool> Socket::WaitWritable(int timeout_ms) const {
    return WaitFor(*this, POLLOUT, timeout_ms);
}

Result<std::size_t> Socket::ReceiveWaiting(char* buffer, std::size_t capacity) const {
    for (;;) {
        const ssize_t n = recv(Fd(*this), buffer, capacity, MSG_DONTWAIT);
        if (n > 0) return static_cast<std::size_t>(n);
        if (n == 0) return SystemError{ErrorKind::kPeerClosed};
        if (errno != EINTR) return LastErrno();
    }
}

Result<std::size_t> Socket::Send(const char* data, std::size_t length) const {
    for (;;) {
        const ssize_t n = send(Fd(*this), data, length, MSG_NOSIGNAL);
        if (n >= 0) return static_cast<std::size_t>(n);
        if (errno != EINTR) return LastErrno();
    }
}

Result<void> Socket::ShutdownSend() const {
    return Done(shutdown(Fd(*this), SHUT_WR));
}

Result<SocketAddress> Socket::PeerAddress() const {
    return AddressOfCall(getpeername, Fd(*this));
}

Result<SocketAddress> Socket::LocalAddress() const {
    return AddressOfCall(getsockname, Fd(*this));
}

}  // namespace platform
