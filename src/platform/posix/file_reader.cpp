// Reading an open file piece by piece, and sending it to a connection with sendfile.
#include "platform/posix/file_reader.h"

#include <signal.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>
#include <string>

#include "platform/posix/errors.h"
#include "platform/socket_access.h"

namespace platform::posix {
namespace {

// sendfile has no MSG_NOSIGNAL: a peer that went away would raise SIGPIPE and end the process. So
// the signal is held back for the calling thread while the file goes, and one that the send
// raised is taken before it is let through again.
class SigpipeHeldBack {
public:
    SigpipeHeldBack() {
        sigemptyset(&pipe_);
        sigaddset(&pipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &pipe_, &before_);
    }
    ~SigpipeHeldBack() {
        // One that was held back before is none of ours to take.
        if (raised_ && sigismember(&before_, SIGPIPE) != 1) {
            const timespec now{0, 0};
            while (sigtimedwait(&pipe_, nullptr, &now) < 0 && errno == EINTR) {
            }
        }
        pthread_sigmask(SIG_SETMASK, &before_, nullptr);
    }
    SigpipeHeldBack(const SigpipeHeldBack&) = delete;
    SigpipeHeldBack& operator=(const SigpipeHeldBack&) = delete;

    void NoteBrokenPipe() { raised_ = true; }

private:
    sigset_t pipe_{};
    sigset_t before_{};
    bool raised_ = false;
};

class PosixFileReader final : public FileReader {
public:
    PosixFileReader(UniqueFd fd, std::uint64_t size) : fd_(std::move(fd)), size_(size) {}
    std::uint64_t Size() const override { return size_; }

    Result<std::size_t> Read(char* into, std::size_t length) override {
        for (;;) {
            const ssize_t n = read(fd_.get(), into, length);
            if (n >= 0) return static_cast<std::size_t>(n);
            if (errno != EINTR) return LastErrno();
        }
    }

    // The socket's send time-out (SO_SNDTIMEO) bounds sendfile as it bounds send.
    Result<std::uint64_t> SendTo(const Socket& connection, std::string_view head, std::uint64_t length,
                                 int) override {
        const int socket = static_cast<int>(SocketAccess::HandleOf(connection));
        if (length <= kCopiedUpTo) return SendCopied(socket, head, static_cast<std::size_t>(length));
        // MSG_MORE holds the head back until the file's first bytes join it.
        if (Result<void> sent = SendAll(socket, head, MSG_MORE); !sent.ok()) return std::move(sent).Error();
        SigpipeHeldBack held_back;
        std::uint64_t file_bytes = 0;
        while (file_bytes < length) {
            constexpr std::uint64_t kMostPerCall = std::uint64_t{1} << 30;
            const auto want = static_cast<std::size_t>(std::min(length - file_bytes, kMostPerCall));
            const ssize_t n = sendfile(socket, fd_.get(), nullptr, want);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                if (errno == EPIPE) held_back.NoteBrokenPipe();
                return LastErrno();
            }
            if (n == 0) break;  // the file ended before the length asked for
            file_bytes += static_cast<std::uint64_t>(n);
        }
        return file_bytes;
    }

private:
    // A small file costs fewer calls read behind its head and sent with it than sent with sendfile,
    // which needs the head sent apart and SIGPIPE held back around it.
    static constexpr std::uint64_t kCopiedUpTo = 16384;

    static Result<void> SendAll(int socket, std::string_view bytes, int flags) {
        while (!bytes.empty()) {
            const ssize_t n = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL | flags);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return LastErrno();
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        return {};
    }

    Result<std::uint64_t> SendCopied(int socket, std::string_view head, std::size_t length) {
        std::string buffer(head.size() + length, '\0');
        head.copy(buffer.data(), head.size());
        std::size_t got = 0;
        while (got < length) {
            Result<std::size_t> n = Read(buffer.data() + head.size() + got, length - got);
            if (!n.ok()) return std::move(n).Error();
            if (n.Value() == 0) break;  // the file ended before the length asked for
            got += n.Value();
        }
        buffer.resize(head.size() + got);
        if (Result<void> sent = SendAll(socket, buffer, 0); !sent.ok()) return std::move(sent).Error();
        return std::uint64_t{got};
    }

    UniqueFd fd_;
    std::uint64_t size_;
};

}  // namespace

std::unique_ptr<FileReader> MakeFileReader(UniqueFd fd, std::uint64_t size) {
    return std::make_unique<PosixFileReader>(std::move(fd), size);
}

}  // namespace platform::posix
