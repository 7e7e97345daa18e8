// The connection worker.
#include "http/http_thrd.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "http/response.h"
#include "http/small_pages.h"
#include "platform/deadline.h"
#include "text/base64.h"
#include "text/named_error.h"
#include "text/text.h"

namespace http {
namespace {

// The text after the line's first blank as a length: digits only, saturating, so that a length
// of any size can be compared with the limit; -1 when it is not a number.
long long ContentLengthOf(std::string_view line) {
    const auto blank = line.find(' ');
    if (blank == std::string_view::npos) return -1;
    std::string_view value = text::TrimLeftView(line.substr(blank + 1));
    if (!value.empty() && value.front() == '+') value.remove_prefix(1);
    if (value.empty()) return -1;
    long long length = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') return -1;
        length = length > (1LL << 50) ? length : length * 10 + (c - '0');
    }
    return length;
}

// Cuts s at its first blank: the piece before it and the rest, both trimmed.
std::string CutWord(std::string& s) {
    const auto blank = s.find(' ');
    std::string word = text::Trim(std::string_view(s).substr(0, blank));
    s = blank == std::string::npos ? std::string() : text::Trim(std::string_view(s).substr(blank + 1));
    return word;
}

constexpr std::size_t kSeparateBodyFrom = 65536;
// What a worker holds of a body read from a source: at 512 connections 64 KiB pieces alone would
// take 32 MB, and 16 KiB ones send a large file no slower.
constexpr std::size_t kSourcePiece = 16384;

// The answer to a request whose handler failed: the page says nothing of why.
Response ServerError() {
    Response response = SmallPageAnswer(500, ServerErrorPage());
    response.headers.emplace_back("Cache-Control: no-store");
    return response;
}

}  // namespace

TTCPHttpThrd::TTCPHttpThrd(platform::Socket connection, std::shared_ptr<const WorkerSetup> setup)
    : setup_(std::move(setup)) {
    Sock.Attach(std::move(connection));
}

TTCPHttpThrd::TTCPHttpThrd(platform::Socket connection, const platform::SocketAddress& peer,
                           std::shared_ptr<const WorkerSetup> setup)
    : setup_(std::move(setup)) {
    Sock.Attach(std::move(connection), peer);
}

void TTCPHttpThrd::CountAnswer(int status) const {
    if (!setup_->counters) return;
    const std::chrono::duration<double> taken = std::chrono::steady_clock::now() - started_;
    setup_->counters->CountRequest(status, taken.count());
}

void TTCPHttpThrd::Execute() {
    started_ = std::chrono::steady_clock::now();
    const OpenConnection open(setup_->counters.get());
    ClientIP = Sock.GetRemoteSinIP();
    ClientPort = Sock.GetRemoteSinPort();
    // A client that stops reading must not hold its worker for ever.
    if (setup_->send_timeout_inherited) {
        Sock.NoteInheritedSendTimeout(setup_->limits.RequestTimeout);
    } else {
        Sock.SetSendTimeout(setup_->limits.RequestTimeout);
    }

    switch (ReadRequest()) {
        case ReadOutcome::kDropped:
            return;
        case ReadOutcome::kHeadTooLarge:
            return Refuse(431, "431. Request header fields too large");
        case ReadOutcome::kBodyTooLarge:
            return Refuse(413, "413. Request entity too large");
        case ReadOutcome::kComplete:
            break;
    }

    // How the answer is sent depends on the request, which the handler takes.
    const AnswerForm form{request_.protocol.empty(), request_.method != "HEAD"};
    if (scheme_error_) {
        return SendResponse({400, ErrorPageHeaders(), ErrorPage("400. Unsupported authorization scheme"), {}},
                            form);
    }
    request_.client_ip = ClientIP;
    request_.client_port = ClientPort;
    request_.local_ip = setup_->local_ip.empty() ? Sock.GetLocalSinIP() : setup_->local_ip;
    request_.over_tls = setup_->tls != nullptr;
    ParseTarget(request_);
    const std::string method = request_.method;
    const std::string target = request_.target;
    const std::string serving = method + " " + target + " to " + ClientIP + ":" + std::to_string(ClientPort);
    Response response;
    try {
        response = setup_->handler(std::move(request_));
    } catch (const std::exception& error) {
        ReportError("Exception " + std::string(text::ClassNameOf(error)) + " serving " + serving + ": " +
                    error.what());
        response = ServerError();
    } catch (...) {
        ReportError("Unknown error serving " + serving);
        response = ServerError();
    }
    if (response.delay_ms > 0 && !response.source) {
        // Held back for a refused login: the connection still counts as open until it is closed,
        // but no worker waits for it, and it lives no longer than any request may.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            request_end_ - std::chrono::steady_clock::now());
        std::string bytes = HeadOf(response, form, response.body.size());
        if (form.with_body) bytes += response.body;
        CountAnswer(response.status);
        deferred_ = DeferredAnswer{
            std::move(bytes), static_cast<int>(std::clamp<long long>(left.count(), 0, response.delay_ms))};
        return;
    }
    SendReporting(response, form, serving);
}

TTCPHttpThrd::ReadOutcome TTCPHttpThrd::ReadRequest() {
    const platform::Deadline deadline(setup_->limits.RequestTimeout);
    request_end_ = deadline.End();
    // A connection that sends nothing, or half a head, holds its slot for HeaderTimeout at most,
    // so that idle connections cannot keep every other client out for long.
    const platform::Deadline head_deadline(
        std::min(setup_->limits.HeaderTimeout, setup_->limits.RequestTimeout));
    // Each read is bounded as a whole, by what is left of the allowance.
    Sock.InterPacketTimeout = false;
    // The handshake is part of the head's allowance, so a client stalling in it is dropped as one
    // stalling in its head is.
    if (setup_->tls) {
        const bool shaken = Sock.StartTls(*setup_->tls, head_deadline.LeftMs());
        if (setup_->counters) setup_->counters->CountHandshake(shaken);
        if (!shaken) return ReadOutcome::kDropped;
    }
    std::size_t budget = setup_->limits.MaxHeaderBytes;

    Sock.MaxLineLength = budget;
    std::string line = Sock.RecvString(head_deadline.LeftMs());
    if (Sock.LastError == kErrorLineTooLong) return ReadOutcome::kHeadTooLarge;
    if (Sock.LastError != 0 || line.empty()) return ReadOutcome::kDropped;
    budget -= std::min(budget, line.size() + 2);

    request_ = Request();
    request_.method = CutWord(line);
    if (line.empty() || request_.method.empty()) return ReadOutcome::kDropped;
    request_.target = CutWord(line);
    if (request_.target.empty()) return ReadOutcome::kDropped;
    request_.protocol = CutWord(line);

    length_ = -1;
    scheme_error_ = false;
    if (!request_.protocol.empty()) {
        if (!request_.protocol.starts_with("HTTP/")) return ReadOutcome::kDropped;
        for (;;) {
            if (budget == 0) return ReadOutcome::kHeadTooLarge;
            Sock.MaxLineLength = budget;
            std::string header = Sock.RecvString(head_deadline.LeftMs());
            if (Sock.LastError == kErrorLineTooLong) return ReadOutcome::kHeadTooLarge;
            if (Sock.LastError != 0) return ReadOutcome::kDropped;
            budget -= std::min(budget, header.size() + 2);
            if (header.empty()) break;
            if (text::StartsWithIgnoreCase(header, "CONTENT-LENGTH:")) length_ = ContentLengthOf(header);
            request_.headers.push_back(std::move(header));
        }
    }
    Sock.MaxLineLength = 0;

    DecodeCredentials();

    if (length_ > static_cast<long long>(setup_->limits.MaxBodyBytes)) return ReadOutcome::kBodyTooLarge;
    if (length_ >= 0) {
        Sock.RecvAppend(request_.body, static_cast<std::size_t>(length_), deadline.LeftMs());
        if (Sock.LastError != 0) return ReadOutcome::kDropped;
    }
    return ReadOutcome::kComplete;
}

void TTCPHttpThrd::DecodeCredentials() {
    std::string authorization = request_.HeaderValue("Authorization");
    if (authorization.empty()) return;
    const std::string scheme = CutWord(authorization);
    if (text::EqualsIgnoreCase(scheme, "Basic")) {
        const std::string decoded = text::DecodeBase64(authorization);
        const auto split = text::SplitAt(decoded, ':');
        request_.user = text::Trim(split.before);
        request_.password = text::Trim(split.after);
    } else if (text::EqualsIgnoreCase(scheme, "Bearer")) {
        request_.bearer_token = text::Trim(authorization);
    } else {
        scheme_error_ = true;
        length_ = -1;
    }
}

void TTCPHttpThrd::ReportError(const std::string& text) const {
    if (setup_->report_error) setup_->report_error(text);
}

void TTCPHttpThrd::SendReporting(const Response& response, AnswerForm form, const std::string& serving) {
    try {
        SendResponse(response, form);
        return;
    } catch (const std::exception& error) {
        ReportError("Exception " + std::string(text::ClassNameOf(error)) + " sending " + serving + ": " +
                    error.what());
    } catch (...) {
        ReportError("Unknown error sending " + serving);
    }
    // Once the head is out, the connection ends short of the length it announced.
    if (!head_sent_) SendResponse(ServerError(), form);
}

std::string TTCPHttpThrd::HeadOf(const Response& response, AnswerForm form, std::uint64_t body_size) const {
    // A request without protocol gets the bare answer: the status line, then the body.
    if (form.bare) return StatusLine(response.status);
    return ResponseHead(response.status, response.headers, body_size, response.realm, setup_->clock->Now());
}

void TTCPHttpThrd::SendResponse(const Response& response, AnswerForm form) {
    CountAnswer(response.status);
    const std::uint64_t body_size = response.source ? response.source->size : response.body.size();
    std::string head = HeadOf(response, form, body_size);
    if (!form.with_body) {
        Sock.SendString(head);
        return;
    }
    if (response.source) {
        SendFromSource(std::move(head), *response.source, body_size);
        return;
    }
    if (response.body.size() < kSeparateBodyFrom) {
        head += response.body;
        Sock.SendString(head);
        return;
    }
    Sock.SendString(head);
    if (Sock.LastError != 0) return;
    Sock.SendString(response.body);
}

void TTCPHttpThrd::SendFromSource(std::string head, const BodySource& source, std::uint64_t size) {
    // A file that grew sends only what was announced; one that shrank ends the connection short.
    if (source.file) {
        Sock.SendFile(head, *source.file, size);
        return;
    }
    // The first piece goes out with the head, so a small body costs one send, as one in memory does.
    std::string buffer = std::move(head);
    std::uint64_t left = size;
    for (;;) {
        const std::size_t start = buffer.size();
        const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(left, kSourcePiece));
        buffer.resize(start + want);
        const std::size_t got = want == 0 ? 0 : std::min(want, source.read(buffer.data() + start, want));
        buffer.resize(start + got);
        if (!buffer.empty()) {
            head_sent_ = true;
            Sock.SendString(buffer);
        }
        left -= got;
        // A source that grew sends only what was announced; one that shrank ends the connection here.
        if (Sock.LastError != 0 || got == 0 || left == 0) return;
        buffer.clear();
    }
}

void TTCPHttpThrd::Refuse(int code, std::string_view heading) {
    CountAnswer(code);
    const std::string page = ErrorPage(heading);
    Sock.SendString(ResponseHead(code, ErrorPageHeaders(), page.size(), {}, setup_->clock->Now()) + page);
    if (Sock.LastError != 0) return;
    // Closing with unread request bytes would reset the connection and could destroy the answer
    // before the client reads it; so stop sending, and read what the client still sends for two
    // seconds at most.
    Sock.ShutdownSend();
    constexpr std::uint64_t kDrainMs = 2000;
    const std::uint64_t started = setup_->clock->TickCountMs();
    Sock.InterPacketTimeout = false;
    std::string discard;
    for (;;) {
        const std::uint64_t elapsed = setup_->clock->TickCountMs() - started;
        if (elapsed >= kDrainMs) break;
        discard.clear();
        Sock.RecvAppend(discard, 65536, static_cast<int>(kDrainMs - elapsed));
        if (Sock.LastError != 0) break;
    }
}

}  // namespace http
