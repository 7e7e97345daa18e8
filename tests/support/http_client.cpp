// A tiny HTTP client for tests.
#include "support/http_client.h"

#include <chrono>

#include "text/text.h"

namespace testing_support {

bool RawConnection::Connect(int port, std::string_view from) {
    Close();
    static const int started = platform::StartSockets();
    (void)started;
    constexpr std::string_view kLoopback = "127.0.0.1";
    platform::ResolvedAddress address;
    if (platform::ResolveAddress(kLoopback, std::to_string(port), true, address) != 0) return false;
    if (platform::CreateStreamSocket(address.family, handle_) != 0) return false;
    // Bound only for another source, so that the usual connection takes its port as usual.
    platform::ResolvedAddress source;
    if (from != kLoopback &&
        (platform::ResolveAddress(from, "0", true, source) != 0 || platform::Bind(handle_, source) != 0)) {
        Close();
        return false;
    }
    if (platform::Connect(handle_, address) != 0) {
        Close();
        return false;
    }
    return true;
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t sent = 0;
        if (platform::Send(handle_, bytes.data(), bytes.size(), sent) != 0 || sent == 0) return false;
        bytes.remove_prefix(sent);
    }
    return true;
}

void RawConnection::ShutdownSend() {
    platform::ShutdownSend(handle_);
}

std::string RawConnection::ReadAll(int timeout_ms) {
    std::string data;
    char buffer[65536];
    for (;;) {
        bool ready = false;
        if (platform::WaitReadable(handle_, timeout_ms, ready) != 0 || !ready) break;
        std::size_t received = 0;
        int error = 0;
        const auto status = platform::ReceiveWaiting(handle_, buffer, sizeof buffer, received, error);
        if (status == platform::ReceiveStatus::kData) {
            data.append(buffer, received);
            continue;
        }
        if (status == platform::ReceiveStatus::kNothingWaiting) {
            // Readable with nothing waiting: the peer has closed.
            break;
        }
        break;
    }
    return data;
}

bool RawConnection::ClosedWithoutData(int timeout_ms) {
    bool ready = false;
    if (platform::WaitReadable(handle_, timeout_ms, ready) != 0) return true;
    if (!ready) return false;
    char byte;
    std::size_t received = 0;
    int error = 0;
    return platform::ReceiveWaiting(handle_, &byte, 1, received, error) != platform::ReceiveStatus::kData;
}

void RawConnection::Close() {
    platform::CloseSocket(handle_);
    handle_ = platform::kInvalidSocket;
}

std::string HttpReply::Header(std::string_view name) const {
    for (const auto& line : headers) {
        const auto split = text::SplitAt(line, ':');
        if (split.found && text::EqualsIgnoreCase(text::TrimView(split.before), name)) {
            return text::Trim(split.after);
        }
    }
    return {};
}

bool HttpReply::HasHeader(std::string_view name) const {
    for (const auto& line : headers) {
        const auto split = text::SplitAt(line, ':');
        if (split.found && text::EqualsIgnoreCase(text::TrimView(split.before), name)) return true;
    }
    return false;
}

HttpReply ParseReply(std::string raw) {
    HttpReply reply;
    reply.raw = std::move(raw);
    const std::string_view all = reply.raw;
    const auto status_end = all.find("\r\n");
    if (status_end == std::string_view::npos || !all.starts_with("HTTP/")) {
        reply.body = reply.raw;
        return reply;
    }
    const auto status_line = all.substr(0, status_end);
    const auto blank = status_line.find(' ');
    if (blank != std::string_view::npos) {
        reply.status = text::ParseInt32(status_line.substr(blank + 1, 3)).value_or(-1);
    }
    std::size_t pos = status_end + 2;
    const auto head_end = all.find("\r\n\r\n", status_end);
    if (head_end == std::string_view::npos) {
        reply.body = std::string(all.substr(pos));
        return reply;
    }
    while (pos < head_end + 2) {
        const auto line_end = all.find("\r\n", pos);
        reply.headers.emplace_back(all.substr(pos, line_end - pos));
        pos = line_end + 2;
    }
    reply.body = std::string(all.substr(head_end + 4));
    return reply;
}

HttpReply Exchange(int port, std::string_view request, int timeout_ms) {
    RawConnection connection(port);
    if (!connection.connected() || !connection.Send(request)) return {};
    return ParseReply(connection.ReadAll(timeout_ms));
}

HttpReply Get(int port, std::string_view target) {
    return Exchange(port, "GET " + std::string(target) + " HTTP/1.0\r\n\r\n");
}

std::string BasicAuthorization(std::string_view user, std::string_view password) {
    static constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const std::string plain = std::string(user) + ":" + std::string(password);
    std::string encoded;
    for (std::size_t i = 0; i < plain.size(); i += 3) {
        const auto byte = [&](std::size_t k) {
            return k < plain.size() ? static_cast<unsigned char>(plain[k]) : 0u;
        };
        const unsigned group = byte(i) << 16 | byte(i + 1) << 8 | byte(i + 2);
        encoded += kAlphabet[(group >> 18) & 63];
        encoded += kAlphabet[(group >> 12) & 63];
        encoded += i + 1 < plain.size() ? kAlphabet[(group >> 6) & 63] : '=';
        encoded += i + 2 < plain.size() ? kAlphabet[group & 63] : '=';
    }
    return "Authorization: Basic " + encoded + "\r\n";
}

std::string GetRequest(std::string_view target, std::string_view header_lines) {
    return "GET " + std::string(target) + " HTTP/1.0\r\n" + std::string(header_lines) + "\r\n";
}

int FreeLoopbackPort() {
    static const int started = platform::StartSockets();
    (void)started;
    platform::ResolvedAddress address;
    platform::ResolveAddress("127.0.0.1", "0", true, address);
    platform::SocketHandle handle = platform::kInvalidSocket;
    if (platform::CreateStreamSocket(address.family, handle) != 0) return 0;
    platform::SocketAddress local;
    if (platform::Bind(handle, address) != 0 || platform::LocalAddress(handle, local) != 0) local.port = 0;
    platform::CloseSocket(handle);
    return local.port;
}

ListeningSocket::ListeningSocket(int port) {
    platform::ResolvedAddress address;
    if (platform::ResolveAddress("127.0.0.1", std::to_string(port), true, address) != 0) return;
    if (platform::CreateStreamSocket(address.family, handle_) != 0) return;
    if (platform::Bind(handle_, address) != 0 || platform::Listen(handle_) != 0) Close();
}

void ListeningSocket::Close() {
    if (handle_ == platform::kInvalidSocket) return;
    platform::CloseSocket(handle_);
    handle_ = platform::kInvalidSocket;
}

}  // namespace testing_support
