// A tiny HTTP client for tests.
#include "support/http_client.h"

#include <chrono>

#include "text/text.h"

namespace testing_support {

bool RawConnection::Connect(int port, std::string_view from) {
    Close();
    constexpr std::string_view kLoopback = "127.0.0.1";
    const platform::Result<platform::ResolvedAddress> address =
        platform::ResolveAddress(kLoopback, std::to_string(port), true);
    if (!address.ok()) return false;
    platform::Result<platform::Socket> created = platform::Socket::Stream(address.Value().family);
    if (!created.ok()) return false;
    platform::Socket socket = std::move(created).Value();
    // Bound only for another source, so that the usual connection takes its port as usual.
    if (from != kLoopback) {
        const platform::Result<platform::ResolvedAddress> source = platform::ResolveAddress(from, "0", true);
        if (!source.ok() || !socket.Bind(source.Value()).ok()) return false;
    }
    if (!socket.Connect(address.Value()).ok()) return false;
    socket_ = std::move(socket);
    return true;
}

bool RawConnection::Send(std::string_view bytes) {
    while (!bytes.empty()) {
        const platform::Result<std::size_t> sent = socket_.Send(bytes);
        if (!sent.ok() || sent.Value() == 0) return false;
        bytes.remove_prefix(sent.Value());
    }
    return true;
}

void RawConnection::ShutdownSend() {
    platform::IgnoreFailure(socket_.ShutdownSend());
}

std::string RawConnection::ReadAll(int timeout_ms) {
    std::string data;
    char buffer[65536];
    for (;;) {
        const platform::Result<bool> ready = socket_.WaitReadable(timeout_ms);
        if (!ready.ok() || !ready.Value()) break;
        // Readable with nothing waiting: the peer has closed.
        const platform::Result<std::size_t> received = socket_.ReceiveWaiting(buffer, sizeof buffer);
        if (!received.ok()) break;
        data.append(buffer, received.Value());
    }
    return data;
}

bool RawConnection::ClosedWithoutData(int timeout_ms) {
    const platform::Result<bool> ready = socket_.WaitReadable(timeout_ms);
    if (!ready.ok()) return true;
    if (!ready.Value()) return false;
    char byte;
    return !socket_.ReceiveWaiting(&byte, 1).ok();
}

void RawConnection::Close() {
    socket_.Close();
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
    const platform::Result<platform::ResolvedAddress> address =
        platform::ResolveAddress("127.0.0.1", "0", true);
    if (!address.ok()) return 0;
    const platform::Result<platform::Socket> socket = platform::Socket::Stream(address.Value().family);
    if (!socket.ok() || !socket.Value().Bind(address.Value()).ok()) return 0;
    return socket.Value().LocalAddress().ValueOr({}).port;
}

ListeningSocket::ListeningSocket(int port) {
    const platform::Result<platform::ResolvedAddress> address =
        platform::ResolveAddress("127.0.0.1", std::to_string(port), true);
    if (!address.ok()) return;
    platform::Result<platform::Socket> socket = platform::Socket::Stream(address.Value().family);
    if (!socket.ok() || !socket.Value().Bind(address.Value()).ok() || !socket.Value().Listen().ok()) return;
    socket_ = std::move(socket).Value();
}

void ListeningSocket::Close() {
    socket_.Close();
}

}  // namespace testing_support
