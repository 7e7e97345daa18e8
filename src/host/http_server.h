// The server's state and what the operator asks of it: its listeners, the plain one and HTTPS
// beside it, started by Activate and stopped by Deactivate, and why nothing listens when nothing
// does. The operator window and the console show this state; they do not hold it.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/server_context.h"
#include "host/serving_failure.h"
#include "http/http_daemon.h"

namespace host {

// What an activation listens with: the operator's fields and BindIP as they are when it starts.
struct ListenSettings {
    std::string port;  // the Port field
    std::string web_root;
    bool require_authentication = true;
    bool enable_log = true;  // fills the log lists while listening
    std::string bind_ip;
};

// TLSPort and the certificate's names of http.ini; relative names are taken beside it.
struct TlsSetting {
    int port = 0;
    std::string certificate;
    std::string key;
    std::string thumbprint;
    std::string folder;
    bool redirect = false;  // RedirectToTLS
};

class HttpServer {
public:
    explicit HttpServer(std::shared_ptr<ServerContext> context);
    // HTTPS listeners still stopping are waited for (a moment), so that their TLS contexts go
    // before the program's end.
    ~HttpServer();
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    void ConfigureTls(TlsSetting tls) { tls_ = std::move(tls); }

    // Listens as the settings say, with HTTPS beside when TLSPort asks for it, and reads Corvane's
    // settings again (but after start-up, which read them). False when nothing listens:
    // ActivationFailure says why, and the request log has said it.
    bool Activate(const ListenSettings& settings);
    void Deactivate();
    // Stops the listeners for the program's end and waits for them (up to 5000 ms); false when the
    // plain one did not stop in time.
    bool StopForShutdown();
    // Nothing is to listen, for a reason found before any activation (settings that cannot be read).
    void NotListeningBecause(NotListening why);

    bool Active() const { return daemon_ != nullptr; }
    // The current listener; absent before the first activation and after deactivation.
    const std::shared_ptr<http::TTCPHttpDaemon>& Daemon() const { return daemon_; }
    // The HTTPS listener beside it, when TLSPort asks for one.
    const std::shared_ptr<http::TTCPHttpDaemon>& TlsDaemon() const { return tls_daemon_; }
    // Why the last activation did not end listening; nothing after one that did, and before any.
    const std::optional<NotListening>& ActivationFailure() const { return failure_; }

private:
    // Starts the HTTPS listener beside the plain one (on its address, with its error report);
    // false, with the activation failed, when it cannot listen.
    bool ActivateTls(const http::TTCPHttpDaemon& plain, const ListenSettings& listen);
    void StopTls();
    // Ends an activation that cannot listen: stops what began to listen and says why.
    bool Fail(NotListening why);

    std::shared_ptr<ServerContext> context_;
    TlsSetting tls_;
    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
    std::shared_ptr<http::TTCPHttpDaemon> tls_daemon_;
    // Listeners asked to stop, which close their sockets on their own threads: the next activation
    // waits for them, so that it does not find its own port still held by them.
    std::vector<std::shared_ptr<http::TTCPHttpDaemon>> stopping_;
    std::optional<NotListening> failure_;
};

}  // namespace host
