// The connection worker: reads exactly one request, hands it to the request handler and sends an
// HTTP/1.0 response; the connection closes after it.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "http/block_socket.h"
#include "http/request.h"
#include "http/request_limits.h"
#include "http/response.h"
#include "http/server_counters.h"
#include "platform/clock.h"
#include "platform/tls.h"

namespace http {

// Takes the request as the worker read it and answers it. It gets the request whole, to finish it
// (the authenticated user and the role) before it lets nothing change it.
using RequestHandler = std::function<Response(Request request)>;

// What every worker of one listener shares; fixed before the listener starts.
struct WorkerSetup {
    RequestHandler handler;
    RequestLimits limits;
    std::shared_ptr<const platform::Clock> clock;
    // Told, in one line with the request, the text of an error that ended it; the client gets the
    // 500 page, or, once the head is out, a body shorter than its Content-Length.
    std::function<void(std::string_view)> report_error;
    // Set on a listener for HTTPS: each connection starts with the handshake.
    std::shared_ptr<const platform::TlsServerContext> tls;
    // The server's counters of requests, connections and handshakes; none: nothing is counted.
    std::shared_ptr<ServerCounters> counters;
    // Whether each connection has RequestTimeout as its send time-out already, from its listener.
    bool send_timeout_inherited = false;
    // The address every connection reaches, when the listener has only one; else each asks.
    std::string local_ip;
};

class TTCPHttpThrd {
public:
    TTCPHttpThrd(platform::Socket connection, std::shared_ptr<const WorkerSetup> setup);
    // The same, with the peer's address the listener already read.
    TTCPHttpThrd(platform::Socket connection, const platform::SocketAddress& peer,
                 std::shared_ptr<const WorkerSetup> setup);

    // Serves the one request of the connection; the connection closes with the worker, unless the
    // answer is to be held back (see TakeDeferredAnswer).
    void Execute();

    // An answer that the handler asked to hold back: its bytes and the milliseconds to wait, at most
    // until RequestTimeout after the accept. Whoever takes it sends it and closes the connection.
    struct DeferredAnswer {
        std::string bytes;
        int delay_ms = 0;
    };
    std::optional<DeferredAnswer> TakeDeferredAnswer() { return std::exchange(deferred_, std::nullopt); }

    TTCPBlockSocket Sock;
    std::string ClientIP;
    int ClientPort = 0;

private:
    enum class ReadOutcome { kComplete, kDropped, kHeadTooLarge, kBodyTooLarge };

    // How an answer goes out: bare (the status line and the body) for a request without protocol,
    // and without its body for HEAD, whose head is the one a GET would get.
    struct AnswerForm {
        bool bare = false;
        bool with_body = true;
    };

    ReadOutcome ReadRequest();
    void DecodeCredentials();
    std::string HeadOf(const Response& response, AnswerForm form, std::uint64_t body_size) const;
    void SendResponse(const Response& response, AnswerForm form);
    // Sends the response; an error raised while its body is read is reported, and the connection
    // then ends short.
    void SendReporting(const Response& response, AnswerForm form, const std::string& serving);
    void ReportError(const std::string& text) const;
    // Sends head, then size bytes of the source piece by piece.
    void SendFromSource(std::string head, const BodySource& source, std::uint64_t size);
    // Answers a request refused for its size and lets the client read the answer.
    void Refuse(int code, std::string_view heading);

    std::shared_ptr<const WorkerSetup> setup_;
    Request request_;
    long long length_ = -1;
    bool scheme_error_ = false;
    std::chrono::steady_clock::time_point request_end_;
    std::chrono::steady_clock::time_point started_ = std::chrono::steady_clock::now();
    // Counts an answer with its status and the time since the connection was taken.
    void CountAnswer(int status) const;
    std::optional<DeferredAnswer> deferred_;
    bool head_sent_ = false;  // a body read while it is sent has sent the head with its first piece
};

}  // namespace http
