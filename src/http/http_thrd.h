// The connection worker: reads exactly one request, hands it to the request handler and sends an
// HTTP/1.0 response; the connection closes after it.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "http/block_socket.h"
#include "http/request_limits.h"
#include "platform/clock.h"

namespace http {

class TTCPHttpThrd;

// Takes the method, one blank and the target as received; returns the status code.
using RequestHandler = std::function<int(std::string_view request, TTCPHttpThrd& worker)>;

// What every worker of one listener shares; fixed before the listener starts.
struct WorkerSetup {
    RequestHandler handler;
    RequestLimits limits;
    std::shared_ptr<const platform::Clock> clock;
    // Told the text of an error that ended a request; the client gets no answer.
    std::function<void(std::string_view)> report_error;
};

class TTCPHttpThrd {
public:
    TTCPHttpThrd(platform::SocketHandle connection, std::shared_ptr<const WorkerSetup> setup);

    // Serves the one request of the connection; the connection closes with the worker.
    void Execute();

    TTCPBlockSocket Sock;
    std::string ClientIP;
    int ClientPort = 0;
    std::string User;
    std::string Password;
    std::string Realm;  // when set, the response challenges for Basic credentials of this realm
    // The request's header lines while it is read; the handler clears it and puts the response's lines.
    std::vector<std::string> Headers;
    std::string InputData;
    std::string OutputData;

    // The value of the first header line with this name, without regard to case; empty when none.
    std::string HeaderValue(std::string_view name) const;

private:
    enum class ReadOutcome { kComplete, kDropped, kHeadTooLarge, kBodyTooLarge };

    ReadOutcome ReadRequest();
    void DecodeCredentials();
    void SendResponse(int code);
    // Answers a request refused for its size and lets the client read the answer.
    void Refuse(int code, std::string_view heading);

    std::shared_ptr<const WorkerSetup> setup_;
    std::string method_;
    std::string target_;
    std::string protocol_;
    long long length_ = -1;
    bool scheme_error_ = false;
};

}  // namespace http
