// Named pipes as Unix sockets of type SOCK_SEQPACKET, which keep message boundaries as a pipe
// read keeps them, with a self-pipe that wakes a waiting read or accept when it is stopped.
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <string>

#include "platform/pipes.h"
#include "platform/posix/errors.h"
#include "platform/posix/unique_fd.h"

namespace platform {
namespace {

using posix::ErrnoError;
using posix::LastErrno;

SystemError Stopped() {
    return {ErrorKind::kStopped};
}

// A pipe of a Windows name refuses a second server and a client it does not trust, as access denied.
SystemError Refused(int error = 0) {
    return {ErrorKind::kAccessDenied, error};
}

// Once set, stays readable: nothing ever drains it, so every later wait sees it at once.
class StopFlag {
public:
    StopFlag() {
        int ends[2];
        if (pipe(ends) == 0) {
            fcntl(ends[0], F_SETFD, FD_CLOEXEC);
            fcntl(ends[1], F_SETFD, FD_CLOEXEC);
            read_end_ = posix::UniqueFd(ends[0]);
            write_end_ = posix::UniqueFd(ends[1]);
        }
    }

    void Set() {
        if (set_.exchange(true)) return;
        const char byte = 1;
        while (write(write_end_.get(), &byte, 1) < 0 && errno == EINTR) {
        }
    }
    bool IsSet() const { return set_.load(); }
    int wait_descriptor() const { return read_end_.get(); }

private:
    std::atomic<bool> set_{false};
    posix::UniqueFd read_end_;
    posix::UniqueFd write_end_;
};

enum class Wake { kReady, kStopped, kFailed };

// Waits without time limit until fd is readable (or hung up) or stop is set.
Wake WaitReadableOrStop(int fd, const StopFlag& stop) {
    if (stop.IsSet()) return Wake::kStopped;
    pollfd waits[2] = {{fd, POLLIN, 0}, {stop.wait_descriptor(), POLLIN, 0}};
    for (;;) {
        const int n = poll(waits, 2, -1);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return Wake::kFailed;
        if (waits[1].revents != 0 || stop.IsSet()) return Wake::kStopped;
        if (waits[0].revents != 0) return Wake::kReady;
    }
}

// Only a socket whose other end runs as this user or as root is trusted with the commands.
bool PeerIsTrusted(int fd) {
#ifdef SO_PEERCRED
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
    const uid_t peer = credentials.uid;
#else
    uid_t peer = 0;
    gid_t group = 0;
    if (getpeereid(fd, &peer, &group) != 0) return false;
#endif
    return peer == geteuid() || peer == 0;
}

class PosixPipeConnection final : public PipeConnection {
public:
    explicit PosixPipeConnection(posix::UniqueFd socket) : socket_(std::move(socket)) {}

    Result<std::string> ReadMessage() override {
        for (;;) {
            const Wake wake = WaitReadableOrStop(socket_.get(), stop_);
            if (wake == Wake::kStopped) return Stopped();
            if (wake == Wake::kFailed) return LastErrno();

            // MSG_TRUNC makes the peek report the whole message's size, however small the buffer.
            const ssize_t size = recv(socket_.get(), buffer_.data(), 0, MSG_PEEK | MSG_TRUNC | MSG_DONTWAIT);
            if (size < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return LastErrno();
            }
            if (size == 0) {
                if (PeerHasGone()) return ErrnoError(ECONNRESET);
                // An empty message carries nothing: take it and wait for the next.
                recv(socket_.get(), buffer_.data(), 0, MSG_DONTWAIT);
                continue;
            }
            const auto needed = static_cast<std::size_t>(size);
            if (needed > buffer_size_) buffer_size_ = needed;
            if (buffer_.size() < buffer_size_) buffer_.resize(buffer_size_);
            const ssize_t got = recv(socket_.get(), buffer_.data(), buffer_size_, MSG_DONTWAIT);
            if (got < 0) {
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK) continue;
                return LastErrno();
            }
            const std::string_view bytes(buffer_.data(), static_cast<std::size_t>(got));
            return std::string(bytes.substr(0, bytes.find('\0')));
        }
    }

    Result<void> Write(std::string_view message) override {
        // A pipe write of nothing delivers nothing; a socket would deliver an empty message.
        if (message.empty()) return {};
        // One send is one whole message, so writers on several threads cannot interleave.
        for (;;) {
            const ssize_t sent = send(socket_.get(), message.data(), message.size(), MSG_NOSIGNAL);
            if (sent >= 0) return {};
            if (errno != EINTR) return LastErrno();
        }
    }

    void Stop() override { stop_.Set(); }

private:
    // A read of nothing is the end of the stream or an empty message; only the first comes with
    // a hang-up, or with the peer's end of writing.
    bool PeerHasGone() const {
#ifdef POLLRDHUP
        constexpr short kGone = POLLHUP | POLLERR | POLLRDHUP;
#else
        constexpr short kGone = POLLHUP | POLLERR;
#endif
        pollfd entry{socket_.get(), kGone, 0};
        return poll(&entry, 1, 0) > 0 && (entry.revents & kGone) != 0;
    }

    posix::UniqueFd socket_;
    StopFlag stop_;
    std::size_t buffer_size_ = 1024;
    std::string buffer_ = std::string(1024, '\0');
};

// The identity of a socket file, so a server removes only the file that it made.
struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

bool IdentityOf(const std::string& path, FileIdentity& out) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) return false;
    out = {info.st_dev, info.st_ino};
    return true;
}

class PosixPipeServer final : public PipeServer {
public:
    PosixPipeServer(std::string path, posix::UniqueFd listener, FileIdentity identity)
        : path_(std::move(path)), listener_(std::move(listener)), identity_(identity) {}
    ~PosixPipeServer() override {
        FileIdentity now;
        if (IdentityOf(path_, now) && now.device == identity_.device && now.inode == identity_.inode)
            unlink(path_.c_str());
    }
    PosixPipeServer(const PosixPipeServer&) = delete;
    PosixPipeServer& operator=(const PosixPipeServer&) = delete;

    Result<std::unique_ptr<PipeConnection>> Accept() override {
        for (;;) {
            const Wake wake = WaitReadableOrStop(listener_.get(), stop_);
            if (wake == Wake::kStopped) return Stopped();
            if (wake == Wake::kFailed) return LastErrno();
            posix::UniqueFd client(accept(listener_.get(), nullptr, nullptr));
            if (!client.valid()) {
                // A client that gave up before it was taken leaves nothing to accept.
                if (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK || errno == ECONNABORTED)
                    continue;
                return LastErrno();
            }
            fcntl(client.get(), F_SETFD, FD_CLOEXEC);
            if (!PeerIsTrusted(client.get())) continue;
            return std::unique_ptr<PipeConnection>(std::make_unique<PosixPipeConnection>(std::move(client)));
        }
    }

    void Stop() override { stop_.Set(); }

private:
    std::string path_;
    posix::UniqueFd listener_;
    FileIdentity identity_;
    StopFlag stop_;
};

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

struct PipeFolder {
    std::string path;
    bool is_default = false;  // one of ours, which nobody else may own or enter
};

PipeFolder FolderOfPipes() {
    if (const std::string chosen = EnvironmentValue("CORVANE_PIPE_DIR"); !chosen.empty())
        return {chosen, false};
    if (const std::string runtime = EnvironmentValue("XDG_RUNTIME_DIR"); !runtime.empty())
        return {runtime + "/corvane", true};
    return {"/tmp/corvane-" + std::to_string(geteuid()), true};
}

// Makes the folder when create is set and it is missing. A default folder in a shared place such
// as /tmp could have been made by another user to catch the commands, so it must be our own and
// closed to everyone else.
Result<void> PrepareFolder(const PipeFolder& folder, bool create) {
    struct stat info {};
    if (lstat(folder.path.c_str(), &info) != 0) {
        if (errno != ENOENT || !create) return LastErrno();
        if (mkdir(folder.path.c_str(), 0700) != 0 && errno != EEXIST) return LastErrno();
        if (lstat(folder.path.c_str(), &info) != 0) return LastErrno();
    }
    if (!folder.is_default) return {};
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) return Refused();
    return {};
}

Result<sockaddr_un> AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path) return ErrnoError(ENAMETOOLONG);
    path.copy(address.sun_path, path.size());
    return address;
}

Result<posix::UniqueFd> NewSocket() {
    posix::UniqueFd socket(::socket(AF_UNIX, SOCK_SEQPACKET, 0));
    if (!socket.valid()) return LastErrno();
    fcntl(socket.get(), F_SETFD, FD_CLOEXEC);
    return socket;
}

// A socket file that nobody answers on is a pipe that nobody serves, as Windows would say.
Result<void> Connect(const posix::UniqueFd& socket, const sockaddr_un& address) {
    for (;;) {
        if (connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
            return {};
        if (errno == ECONNREFUSED) return SystemError{ErrorKind::kNotFound, ECONNREFUSED};
        if (errno != EINTR) return LastErrno();
    }
}

// A socket file left by a server that ended without removing it may go; one that a live server
// answers on may not, just as a second server of a Windows pipe name is refused.
Result<void> ClearStaleSocket(const std::string& path, const sockaddr_un& address) {
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0) {
        if (errno == ENOENT) return {};
        return LastErrno();
    }
    if (!S_ISSOCK(info.st_mode)) return Refused(EEXIST);
    Result<posix::UniqueFd> probe = NewSocket();
    if (!probe.ok()) return std::move(probe).Error();
    if (connect(probe.Value().get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0)
        return Refused(EADDRINUSE);
    if (errno != ECONNREFUSED) return LastErrno();
    if (unlink(path.c_str()) != 0 && errno != ENOENT) return LastErrno();
    return {};
}

}  // namespace

std::string PipePath(std::string_view name) {
    return FolderOfPipes().path + "/" + std::string(name);
}

Result<std::unique_ptr<PipeConnection>> OpenPipe(std::string_view name) {
    const PipeFolder folder = FolderOfPipes();
    if (Result<void> prepared = PrepareFolder(folder, false); !prepared.ok())
        return std::move(prepared).Error();
    const Result<sockaddr_un> address = AddressOf(folder.path + "/" + std::string(name));
    if (!address.ok()) return address.Error();
    Result<posix::UniqueFd> socket = NewSocket();
    if (!socket.ok()) return std::move(socket).Error();
    if (Result<void> connected = Connect(socket.Value(), address.Value()); !connected.ok())
        return std::move(connected).Error();
    if (!PeerIsTrusted(socket.Value().get())) return Refused();
    return std::unique_ptr<PipeConnection>(std::make_unique<PosixPipeConnection>(std::move(socket).Value()));
}

Result<std::unique_ptr<PipeServer>> ListenOnPipe(std::string_view name) {
    const PipeFolder folder = FolderOfPipes();
    if (Result<void> prepared = PrepareFolder(folder, true); !prepared.ok())
        return std::move(prepared).Error();
    const std::string path = folder.path + "/" + std::string(name);
    const Result<sockaddr_un> address = AddressOf(path);
    if (!address.ok()) return address.Error();
    if (Result<void> cleared = ClearStaleSocket(path, address.Value()); !cleared.ok())
        return std::move(cleared).Error();
    Result<posix::UniqueFd> listener = NewSocket();
    if (!listener.ok()) return std::move(listener).Error();
    const sockaddr_un& where = address.Value();
    if (bind(listener.Value().get(), reinterpret_cast<const sockaddr*>(&where), sizeof where) != 0) {
        // Another server took the name between the probe and the bind.
        if (errno == EADDRINUSE) return Refused(EADDRINUSE);
        return LastErrno();
    }
    FileIdentity identity;
    if (!IdentityOf(path, identity) || listen(listener.Value().get(), SOMAXCONN) != 0) {
        SystemError error = LastErrno();
        unlink(path.c_str());
        return error;
    }
    return std::unique_ptr<PipeServer>(
        std::make_unique<PosixPipeServer>(path, std::move(listener).Value(), identity));
}

}  // namespace platform
