// The blocking TCP socket.
#include "http/block_socket.h"

#include <algorithm>
#include <chrono>

namespace http {
namespace {

using platform::ErrorKind;
using platform::SystemError;

std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

constexpr std::size_t kReceiveChunk = 65536;

SystemError TimedOut() {
    return {ErrorKind::kTimedOut};
}

SystemError PeerClosed() {
    return {ErrorKind::kPeerClosed};
}

}  // namespace

int LastErrorCodeOf(const SystemError& error) {
    switch (error.kind) {
        case ErrorKind::kPeerClosed:
            return kErrorPeerClosed;
        case ErrorKind::kTimedOut:
            return kErrorTimedOut;
        case ErrorKind::kNoResources:
            return kErrorLineTooLong;  // WSAENOBUFS, which the layer also says of a line too long
        case ErrorKind::kWouldBlock:
            return 10035;
        case ErrorKind::kStopped:
            return 10004;
        case ErrorKind::kAccessDenied:
            return 10013;
        case ErrorKind::kInvalidInput:
            return 10022;
        case ErrorKind::kAddressInUse:
            return 10048;
        case ErrorKind::kAddressNotAvailable:
            return 10049;
        case ErrorKind::kProtocol:
            return 10053;  // WSAECONNABORTED
        case ErrorKind::kNotConnected:
            return 10057;
        case ErrorKind::kConnectionRefused:
            return 10061;
        case ErrorKind::kHostNotFound:
            return 11001;
        default:
            return error.code != 0 ? error.code : -1;
    }
}

bool TBlockSocket::Note(const platform::Result<void>& result) {
    if (result.ok()) {
        Succeed();
        return true;
    }
    Fail(result.Error());
    return false;
}

void TBlockSocket::Fail(SystemError error) {
    LastError = LastErrorCodeOf(error);
    last_failure_ = std::move(error);
}

void TBlockSocket::Attach(platform::Socket connection) {
    platform::Result<platform::SocketAddress> peer = connection.PeerAddress();
    Attach(std::move(connection), peer.ok() ? peer.Value() : platform::SocketAddress{});
    if (!peer.ok()) Fail(std::move(peer).Error());
}

void TBlockSocket::Attach(platform::Socket connection, const platform::SocketAddress& peer) {
    Release();
    socket_ = std::move(connection);
    bytes_received_ = 0;
    bytes_sent_ = 0;
    buffer_.clear();
    local_known_ = false;
    remote_ = peer;
    Succeed();
}

const platform::SocketAddress& TBlockSocket::LocalAddressRecord() const {
    if (!local_known_ && socket_.IsOpen()) {
        platform::Result<platform::SocketAddress> local = socket_.LocalAddress();
        local_known_ = local.ok();
        if (local_known_) local_ = std::move(local).Value();
    }
    return local_;
}

void TBlockSocket::ApplyOption(Option option) {
    if (!socket_.IsOpen()) {
        delayed_options_.push_back(std::move(option));
        Succeed();
    } else {
        Note(option(socket_));
    }
}

void TBlockSocket::SetLinger(bool enabled, int milliseconds) {
    const int seconds = milliseconds / 1000;
    ApplyOption([enabled, seconds](const platform::Socket& s) { return s.SetLinger(enabled, seconds); });
}

void TBlockSocket::SetSendTimeout(int milliseconds) {
    send_timeout_ms_ = milliseconds;
    ApplyOption([milliseconds](const platform::Socket& s) { return s.SetSendTimeout(milliseconds); });
}

void TBlockSocket::AllowRebind() {
    ApplyOption([](const platform::Socket& s) { return s.AllowRebind(); });
}

bool TBlockSocket::EnsureHandle(platform::AddressFamily family) {
    if (socket_.IsOpen()) return true;
    platform::Result<platform::Socket> created = platform::Socket::Stream(family);
    if (!created.ok()) {
        Fail(std::move(created).Error());
        return false;
    }
    socket_ = std::move(created).Value();
    // As the system's sockets layer does, an option that fails when applied late is not reported.
    for (const auto& option : delayed_options_)
        platform::IgnoreFailure(option(socket_));
    delayed_options_.clear();
    return true;
}

void TBlockSocket::Bind(std::string_view ip, std::string_view port) {
    if (!socket_.IsOpen() && ip == "0.0.0.0" && port == "0") {
        Succeed();
        return;
    }
    platform::Result<platform::ResolvedAddress> address = platform::ResolveAddress(ip, port, PreferIP4);
    if (!address.ok()) {
        Fail(std::move(address).Error());
        return;
    }
    if (!EnsureHandle(address.Value().family)) return;
    if (!Note(socket_.Bind(address.Value()))) return;
    local_known_ = false;
    buffer_.clear();
}

bool TBlockSocket::CanRead(int timeout_ms) {
    platform::Result<bool> ready = socket_.WaitReadable(timeout_ms);
    if (!ready.ok()) {
        Fail(std::move(ready).Error());
        return false;
    }
    Succeed();
    return ready.Value();
}

int TBlockSocket::RemainingTimeout(int timeout_ms, std::uint64_t started_ms) const {
    if (InterPacketTimeout || timeout_ms < 0) return timeout_ms;
    const std::uint64_t elapsed = NowMs() - started_ms;
    return elapsed >= static_cast<std::uint64_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(elapsed);
}

bool TBlockSocket::StartTls(const platform::TlsServerContext& context, int timeout_ms) {
    tls_ = context.Wrap(socket_);
    return Note(tls_->Handshake(timeout_ms));
}

void TBlockSocket::ShutdownSend() {
    if (tls_) tls_->Shutdown();
    // The peer may be gone already; it then learns nothing either way.
    platform::IgnoreFailure(socket_.ShutdownSend());
}

bool TBlockSocket::ReceivePiece(int timeout_ms) {
    char chunk[kReceiveChunk];
    if (tls_) {
        platform::Result<std::size_t> read = tls_->Read(chunk, sizeof chunk, timeout_ms);
        if (!read.ok()) {
            Fail(std::move(read).Error());
            return false;
        }
        buffer_.append(chunk, read.Value());
        bytes_received_ += read.Value();
        Succeed();
        return true;
    }
    platform::Result<std::size_t> received = socket_.ReceiveWaiting(chunk, sizeof chunk);
    if (received.Failed(ErrorKind::kWouldBlock)) {
        if (!CanRead(timeout_ms)) {
            if (LastError == 0) Fail(TimedOut());
            return false;
        }
        received = socket_.ReceiveWaiting(chunk, sizeof chunk);
        // Readable with nothing waiting: the peer has closed.
        if (received.Failed(ErrorKind::kWouldBlock)) received = PeerClosed();
    }
    if (!received.ok()) {
        Fail(std::move(received).Error());
        return false;
    }
    buffer_.append(chunk, received.Value());
    bytes_received_ += received.Value();
    Succeed();
    return true;
}

std::string TBlockSocket::RecvString(int timeout_ms) {
    const std::uint64_t started = NowMs();
    std::size_t scan_from = 0;
    for (;;) {
        const std::size_t end = buffer_.find("\r\n", scan_from);
        // The limit applies to the line, not to whatever else arrived behind it.
        const std::size_t line_length = end == std::string::npos ? buffer_.size() : end;
        if (MaxLineLength != 0 && line_length > MaxLineLength) {
            Fail({ErrorKind::kNoResources, 0, "The line is longer than the longest one taken."});
            return {};
        }
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            Succeed();
            return line;
        }
        scan_from = buffer_.empty() ? 0 : buffer_.size() - 1;
        const int wait = RemainingTimeout(timeout_ms, started);
        if (wait == 0 && !InterPacketTimeout) {
            Fail(TimedOut());
            return {};
        }
        if (!ReceivePiece(wait)) return {};
    }
}

std::size_t TBlockSocket::RecvAppend(std::string& destination, std::size_t length, int timeout_ms) {
    if (length < 1) return 0;
    const std::uint64_t started = NowMs();
    std::size_t delivered = 0;
    for (;;) {
        const std::size_t take = std::min(buffer_.size(), length - delivered);
        destination.append(buffer_, 0, take);
        buffer_.erase(0, take);
        delivered += take;
        if (delivered == length) {
            Succeed();
            return delivered;
        }
        const int wait = RemainingTimeout(timeout_ms, started);
        if (wait == 0 && !InterPacketTimeout) {
            Fail(TimedOut());
            return delivered;
        }
        if (!ReceivePiece(wait)) return delivered;
    }
}

std::size_t TBlockSocket::RecvBufferEx(char* destination, std::size_t length, int timeout_ms) {
    std::string collected;
    const std::size_t delivered = RecvAppend(collected, length, timeout_ms);
    std::copy(collected.begin(), collected.end(), destination);
    return delivered;
}

std::size_t TBlockSocket::SendBuffer(const char* data, std::size_t length) {
    Succeed();
    if (tls_) {
        const int timeout = send_timeout_ms_ < 0 ? NonblockSendTimeout : send_timeout_ms_;
        if (!Note(tls_->Write(data, length, timeout))) return 0;
        bytes_sent_ += length;
        return length;
    }
    std::size_t total = 0;
    while (total < length) {
        const std::size_t chunk = std::min(SendMaxChunk, length - total);
        platform::Result<std::size_t> sent = socket_.Send(data + total, chunk);
        if (sent.Failed(ErrorKind::kWouldBlock)) {
            platform::Result<bool> writable = socket_.WaitWritable(NonblockSendTimeout);
            if (!writable.ok()) {
                sent = std::move(writable).Error();
            } else if (!writable.Value()) {
                sent = TimedOut();
            } else {
                sent = socket_.Send(data + total, chunk);
                if (sent.Failed(ErrorKind::kWouldBlock)) sent = TimedOut();
            }
        }
        if (!sent.ok()) {
            Fail(std::move(sent).Error());
            break;
        }
        total += sent.Value();
        bytes_sent_ += sent.Value();
    }
    return total;
}

std::uint64_t TBlockSocket::SendFile(std::string_view head, platform::FileReader& file,
                                     std::uint64_t length) {
    // TLS must see every byte, so the file passes through here.
    if (tls_) return SendFileThroughTls(head, file, length);
    platform::Result<std::uint64_t> sent = file.SendTo(socket_, head, length, send_timeout_ms_);
    if (!sent.ok()) {
        Fail(std::move(sent).Error());
        return 0;
    }
    Succeed();
    bytes_sent_ += head.size() + sent.Value();
    return sent.Value();
}

std::uint64_t TBlockSocket::SendFileThroughTls(std::string_view head, platform::FileReader& file,
                                               std::uint64_t length) {
    constexpr std::size_t kPiece = 16384;  // one TLS record
    std::string buffer(head);
    std::uint64_t left = length;
    std::uint64_t file_bytes = 0;
    for (;;) {
        const std::size_t start = buffer.size();
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kPiece));
        buffer.resize(start + want);
        platform::Result<std::size_t> got =
            want == 0 ? platform::Result<std::size_t>(0) : file.Read(buffer.data() + start, want);
        if (!got.ok()) {
            Fail(std::move(got).Error());
            return file_bytes;
        }
        buffer.resize(start + got.Value());
        if (!buffer.empty()) SendString(buffer);
        if (LastError != 0) return file_bytes;
        file_bytes += got.Value();
        left -= got.Value();
        if (got.Value() == 0 || left == 0) return file_bytes;
        buffer.clear();
    }
}

void TBlockSocket::Release() {
    if (tls_) tls_->Shutdown();
    tls_.reset();
    socket_.Close();
    delayed_options_.clear();
}

platform::Socket TBlockSocket::DetachWithAnswer(std::string& answer) {
    if (tls_) {
        answer = tls_->SealLastAnswer(answer);
        tls_.reset();
    }
    delayed_options_.clear();
    return std::move(socket_);
}

void TTCPBlockSocket::Listen() {
    Note(socket_.Listen());
    local_known_ = false;
}

platform::Socket TTCPBlockSocket::Accept() {
    platform::Result<platform::Socket> accepted = socket_.Accept();
    if (!accepted.ok()) {
        Fail(std::move(accepted).Error());
        return {};
    }
    Succeed();
    return std::move(accepted).Value();
}

}  // namespace http
