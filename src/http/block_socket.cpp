// The blocking TCP socket.
#include "http/block_socket.h"

#include <algorithm>
#include <chrono>

namespace http {
namespace {

std::uint64_t NowMs() {
    using namespace std::chrono;
    return static_cast<std::uint64_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

// Would block and in progress are the normal state of a socket in transit, not failures.
bool IsFailure(int code) {
    return code != 0 && code != platform::wsa::kWouldBlock && code != platform::wsa::kInProgress;
}

constexpr std::size_t kReceiveChunk = 65536;

}  // namespace

void TBlockSocket::Attach(platform::SocketHandle handle) {
    platform::SocketAddress peer;
    const int error = platform::PeerAddress(handle, peer);
    Attach(handle, peer);
    LastError = error;
}

void TBlockSocket::Attach(platform::SocketHandle handle, const platform::SocketAddress& peer) {
    Release();
    handle_ = handle;
    bytes_received_ = 0;
    bytes_sent_ = 0;
    buffer_.clear();
    local_known_ = false;
    remote_ = peer;
    LastError = 0;
}

const platform::SocketAddress& TBlockSocket::LocalAddressRecord() const {
    if (!local_known_ && handle_ != platform::kInvalidSocket) {
        local_known_ = platform::LocalAddress(handle_, local_) == 0;
    }
    return local_;
}

void TBlockSocket::ApplyOption(const std::function<int(platform::SocketHandle)>& option) {
    if (handle_ == platform::kInvalidSocket) {
        delayed_options_.push_back(option);
        LastError = 0;
    } else {
        LastError = option(handle_);
    }
}

void TBlockSocket::SetLinger(bool enabled, int milliseconds) {
    const int seconds = milliseconds / 1000;
    ApplyOption(
        [enabled, seconds](platform::SocketHandle h) { return platform::SetLinger(h, enabled, seconds); });
}

void TBlockSocket::SetSendTimeout(int milliseconds) {
    send_timeout_ms_ = milliseconds;
    ApplyOption(
        [milliseconds](platform::SocketHandle h) { return platform::SetSendTimeout(h, milliseconds); });
}

void TBlockSocket::AllowRebind() {
    ApplyOption([](platform::SocketHandle h) { return platform::AllowRebind(h); });
}

bool TBlockSocket::EnsureHandle(platform::AddressFamily family) {
    if (handle_ != platform::kInvalidSocket) return true;
    LastError = platform::CreateStreamSocket(family, handle_);
    if (LastError != 0) return false;
    for (const auto& option : delayed_options_)
        option(handle_);
    delayed_options_.clear();
    return true;
}

void TBlockSocket::Bind(std::string_view ip, std::string_view port) {
    if (handle_ == platform::kInvalidSocket && ip == "0.0.0.0" && port == "0") {
        LastError = 0;
        return;
    }
    platform::ResolvedAddress address;
    LastError = platform::ResolveAddress(ip, port, PreferIP4, address);
    if (LastError != 0 || !EnsureHandle(address.family)) return;
    LastError = platform::Bind(handle_, address);
    if (LastError != 0) return;
    local_known_ = false;
    buffer_.clear();
}

bool TBlockSocket::CanRead(int timeout_ms) {
    bool ready = false;
    LastError = platform::WaitReadable(handle_, timeout_ms, ready);
    return ready && LastError == 0;
}

int TBlockSocket::RemainingTimeout(int timeout_ms, std::uint64_t started_ms) const {
    if (InterPacketTimeout || timeout_ms < 0) return timeout_ms;
    const std::uint64_t elapsed = NowMs() - started_ms;
    return elapsed >= static_cast<std::uint64_t>(timeout_ms) ? 0 : timeout_ms - static_cast<int>(elapsed);
}

bool TBlockSocket::StartTls(const platform::TlsServerContext& context, int timeout_ms) {
    tls_ = context.Wrap(handle_);
    LastError = tls_->Handshake(timeout_ms);
    return LastError == 0;
}

void TBlockSocket::ShutdownSend() {
    if (tls_) tls_->Shutdown();
    platform::ShutdownSend(handle_);
}

bool TBlockSocket::ReceivePiece(int timeout_ms) {
    char chunk[kReceiveChunk];
    std::size_t received = 0;
    if (tls_) {
        LastError = tls_->Read(chunk, sizeof chunk, received, timeout_ms);
        buffer_.append(chunk, received);
        bytes_received_ += received;
        return LastError == 0;
    }
    int error = 0;
    auto status = platform::ReceiveWaiting(handle_, chunk, sizeof chunk, received, error);
    if (status == platform::ReceiveStatus::kNothingWaiting) {
        if (!CanRead(timeout_ms)) {
            if (LastError == 0) LastError = kErrorTimedOut;
            return false;
        }
        status = platform::ReceiveWaiting(handle_, chunk, sizeof chunk, received, error);
        // Readable with nothing waiting: the peer has closed.
        if (status == platform::ReceiveStatus::kNothingWaiting) status = platform::ReceiveStatus::kPeerClosed;
    }
    switch (status) {
        case platform::ReceiveStatus::kData:
            buffer_.append(chunk, received);
            bytes_received_ += received;
            LastError = 0;
            return true;
        case platform::ReceiveStatus::kError:
            LastError = IsFailure(error) ? error : kErrorPeerClosed;
            return false;
        default:
            LastError = kErrorPeerClosed;
            return false;
    }
}

std::string TBlockSocket::RecvString(int timeout_ms) {
    const std::uint64_t started = NowMs();
    std::size_t scan_from = 0;
    for (;;) {
        const std::size_t end = buffer_.find("\r\n", scan_from);
        // The limit applies to the line, not to whatever else arrived behind it.
        const std::size_t line_length = end == std::string::npos ? buffer_.size() : end;
        if (MaxLineLength != 0 && line_length > MaxLineLength) {
            LastError = kErrorLineTooLong;
            return {};
        }
        if (end != std::string::npos) {
            std::string line = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            LastError = 0;
            return line;
        }
        scan_from = buffer_.empty() ? 0 : buffer_.size() - 1;
        const int wait = RemainingTimeout(timeout_ms, started);
        if (wait == 0 && !InterPacketTimeout) {
            LastError = kErrorTimedOut;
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
            LastError = 0;
            return delivered;
        }
        const int wait = RemainingTimeout(timeout_ms, started);
        if (wait == 0 && !InterPacketTimeout) {
            LastError = kErrorTimedOut;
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
    std::size_t total = 0;
    LastError = 0;
    if (tls_) {
        LastError =
            tls_->Write(data, length, total, send_timeout_ms_ < 0 ? NonblockSendTimeout : send_timeout_ms_);
        bytes_sent_ += total;
        return total;
    }
    while (total < length) {
        const std::size_t chunk = std::min(SendMaxChunk, length - total);
        std::size_t sent = 0;
        int code = platform::Send(handle_, data + total, chunk, sent);
        if (code == platform::wsa::kWouldBlock) {
            bool ready = false;
            code = platform::WaitWritable(handle_, NonblockSendTimeout, ready);
            if (code == 0 && !ready) code = kErrorTimedOut;
            if (code == 0) code = platform::Send(handle_, data + total, chunk, sent);
            if (code == platform::wsa::kWouldBlock) code = kErrorTimedOut;
        }
        total += sent;
        bytes_sent_ += sent;
        if (code != 0) {
            LastError = code;
            break;
        }
    }
    return total;
}

std::uint64_t TBlockSocket::SendFile(std::string_view head, platform::FileReader& file,
                                     std::uint64_t length) {
    // TLS must see every byte, so the file passes through here.
    if (tls_) return SendFileThroughTls(head, file, length);
    const platform::FileSendResult result = file.SendTo(handle_, head, length, send_timeout_ms_);
    LastError = result.error;
    // The head's share of a failed send is not known; count it only when the file's bytes began.
    if (result.error == 0 || result.file_bytes > 0) bytes_sent_ += head.size();
    bytes_sent_ += result.file_bytes;
    return result.file_bytes;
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
        const std::size_t got = want == 0 ? 0 : file.Read(buffer.data() + start, want);
        buffer.resize(start + got);
        if (!buffer.empty()) SendString(buffer);
        if (LastError != 0) return file_bytes;
        file_bytes += got;
        left -= got;
        if (got == 0 || left == 0) return file_bytes;
        buffer.clear();
    }
}

void TBlockSocket::Release() {
    if (tls_) tls_->Shutdown();
    tls_.reset();
    if (handle_ != platform::kInvalidSocket) platform::CloseSocket(handle_);
    handle_ = platform::kInvalidSocket;
    delayed_options_.clear();
}

platform::SocketHandle TBlockSocket::DetachWithAnswer(std::string& answer) {
    if (tls_) {
        answer = tls_->SealLastAnswer(answer);
        tls_.reset();
    }
    const platform::SocketHandle handle = handle_;
    handle_ = platform::kInvalidSocket;
    delayed_options_.clear();
    return handle;
}

void TTCPBlockSocket::Listen() {
    LastError = platform::Listen(handle_);
    local_known_ = false;
}

platform::SocketHandle TTCPBlockSocket::Accept() {
    platform::SocketHandle connection = platform::kInvalidSocket;
    LastError = platform::Accept(handle_, connection);
    return connection;
}

}  // namespace http
