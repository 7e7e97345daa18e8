// The server's state and what the operator asks of it: the listeners, started and stopped.
#include "host/http_server.h"

#include <chrono>
#include <exception>
#include <optional>
#include <thread>

#include "corvane/queue_report.h"
#include "corvane/settings_reader.h"
#include "corvane/window_inspection.h"
#include "host/operator_fields.h"
#include "host/server_assembly.h"
#include "platform/sockets.h"
#include "platform/tls.h"
#include "text/named_error.h"

namespace host {
namespace {

// A stopping listener closes its socket within about a second.
constexpr int kStoppingWaitMs = 2000;

// The number that follows the reason is the system's own: errno on POSIX, the Windows Sockets
// code on Windows.
NotListening CannotListen(std::string_view protocol, const std::string& ip, int port,
                          const platform::SystemError& error) {
    const std::string words = platform::ReasonAfterColon(error);
    const std::string where = ip + ":" + std::to_string(port);
    return {ServingFailure::kCannotListen,
            "Cannot listen for " + std::string(protocol) + " connections on " + where + ": " + words +
                " (error " + std::to_string(error.code) + ").",
            error.kind == platform::ErrorKind::kAddressInUse ? "port " + std::to_string(port) + " is in use"
                                                             : where + ": " + words,
            where, error.code};
}

// Why the listener does not listen, once it was started; a success when it does.
platform::Result<void> ListeningOf(http::TTCPHttpDaemon& daemon) {
    return daemon.WaitListening(0).value_or(platform::SystemError{platform::ErrorKind::kOther});
}

// A failure said in a sentence, shown after "not listening: " without its full stop.
NotListening HttpsNotStarted(std::string line) {
    std::string brief = line;
    if (brief.ends_with('.')) brief.pop_back();
    return {ServingFailure::kHttpsNotStarted, std::move(line), std::move(brief)};
}

// A stopped HTTPS listener's last thread would free its TLS context by itself, maybe while the
// program's end frees the TLS library's locks; once its threads let go, it is freed here instead.
void ReleaseTlsListener(std::shared_ptr<http::TTCPHttpDaemon>& daemon) {
    for (int i = 0; i < 200 && daemon.use_count() > 1; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    daemon.reset();
}

}  // namespace

HttpServer::HttpServer(std::shared_ptr<ServerContext> context) : context_(std::move(context)) {}

HttpServer::~HttpServer() {
    for (auto& stopping : stopping_) {
        if (stopping->Tls) ReleaseTlsListener(stopping);
    }
}

bool HttpServer::Activate(const ListenSettings& settings) {
    corvane::SayMissingWindowsAgain(context_->corvane);
    failure_.reset();
    for (const auto& stopping : stopping_)
        stopping->WaitFor(kStoppingWaitMs);
    stopping_.clear();
    if (!context_->services.files->FolderExists(settings.web_root)) {
        return Fail({ServingFailure::kWebRootMissing,
                     "Web root folder (" + settings.web_root + ") not found.",
                     "web root folder (" + settings.web_root + ") not found"});
    }
    // A typo must not open the listeners to every address.
    const auto address = ListenAddressOf(settings.bind_ip);
    if (!address) {
        return Fail({ServingFailure::kBadBindAddress,
                     "BindIP " + settings.bind_ip + " is not an IPv4 address: nothing listens.",
                     "BindIP " + settings.bind_ip + " is not an IPv4 address"});
    }
    try {
        context_->request_log.SetEnabled(settings.enable_log);
        context_->session_list.SetEnabled(settings.enable_log);

        auto daemon = http::TTCPHttpDaemon::Create();
        daemon->Port = PortNumberOf(settings.port);
        daemon->IP = *address;
        daemon->Limits = context_->limits;
        daemon->Clock = context_->services.clock;
        daemon->Counters = context_->counters;
        daemon->ReportError = [context = context_](std::string_view message) {
            context->request_log.Append(std::string(message));
        };
        // HTTPS first, so the plain listener redirects only to a port that listens.
        if (tls_.port != 0 && !ActivateTls(*daemon, settings)) return false;
        daemon->Handler =
            MakeRequestHandler(context_, settings, tls_daemon_ && tls_.redirect ? tls_.port : 0);
        daemon->Start();
        // Start has bound by the time it returns; only now does anything listen.
        if (const platform::Result<void> listening = ListeningOf(*daemon); !listening.ok()) {
            daemon->Terminate();
            StopTls();
            return Fail(CannotListen("HTTP", daemon->IP, daemon->Port, listening.Error()));
        }
        daemon_ = daemon;
        context_->request_log.Append("Listening for HTTP connections on " + daemon->IP + ":" + settings.port);
        if (tls_daemon_) {
            context_->request_log.Append("Listening for HTTPS connections on " + tls_daemon_->IP + ":" +
                                         std::to_string(tls_.port));
        }
        if (context_->SettingsFresh) {
            context_->SettingsFresh = false;
        } else {
            corvane::ReadCorvaneSettings(context_->corvane);
        }
        corvane::MailboxInventory(context_->corvane, *context_->corvane.Settings());
    } catch (const std::exception& error) {
        StopTls();
        return Fail({ServingFailure::kCannotListen,
                     "Exception " + std::string(text::ClassNameOf(error)) + " in Activate. Error is:\"" +
                         error.what() + "\".",
                     error.what()});
    }
    return true;
}

bool HttpServer::ActivateTls(const http::TTCPHttpDaemon& plain, const ListenSettings& listen) {
    const auto beside_ini = [this](const std::string& name) {
        const bool absolute =
            name.starts_with('/') || name.starts_with('\\') || (name.size() > 1 && name[1] == ':');
        return absolute ? name : tls_.folder + name;
    };
    platform::TlsSettings settings;
    settings.certificate_thumbprint = tls_.thumbprint;
    const platform::Files& files = *context_->services.files;
    // The file's text, or nothing, with the activation failed, when it cannot be read.
    const auto read_pem = [&](const char* key, const std::string& name) -> std::optional<std::string> {
        platform::Result<std::string> read = files.ReadFile(beside_ini(name));
        if (read.ok()) return std::move(read).Value();
        const std::string& why = read.Error().text;
        Fail(HttpsNotStarted("HTTPS not started: " + std::string(key) + " " + name + " cannot be read." +
                             (why.empty() ? "" : " " + why)));
        return std::nullopt;
    };
    if (!tls_.certificate.empty()) {
        auto pem = read_pem("TLSCertificate", tls_.certificate);
        if (!pem) return false;
        settings.certificate_pem = std::move(*pem);
    }
    if (!tls_.key.empty()) {
        auto pem = read_pem("TLSKey", tls_.key);
        if (!pem) return false;
        settings.key_pem = std::move(*pem);
    }
    auto tls = platform::MakeTlsServerContext(settings);
    // The key is not kept beyond the context that holds it.
    std::fill(settings.key_pem.begin(), settings.key_pem.end(), '\0');
    if (!tls.ok()) {
        Fail(HttpsNotStarted("HTTPS not started: " + tls.Error().text));
        return false;
    }
    auto daemon = http::TTCPHttpDaemon::Create();
    daemon->Port = tls_.port;
    daemon->IP = plain.IP;
    daemon->Handler = MakeRequestHandler(context_, listen, 0);
    daemon->Limits = context_->limits;
    daemon->Clock = context_->services.clock;
    daemon->Counters = context_->counters;
    daemon->ReportError = plain.ReportError;
    daemon->Tls = std::move(tls).Value();
    daemon->Start();
    // Start has bound by the time it returns.
    if (const platform::Result<void> listening = ListeningOf(*daemon); !listening.ok()) {
        daemon->Terminate();
        Fail(CannotListen("HTTPS", daemon->IP, tls_.port, listening.Error()));
        ReleaseTlsListener(daemon);
        return false;
    }
    tls_daemon_ = daemon;
    return true;
}

void HttpServer::StopTls() {
    if (!tls_daemon_) return;
    tls_daemon_->Terminate();
    stopping_.push_back(std::move(tls_daemon_));
    tls_daemon_.reset();
}

void HttpServer::Deactivate() {
    StopTls();
    if (daemon_) {
        daemon_->Terminate();
        stopping_.push_back(std::move(daemon_));
        daemon_.reset();
        context_->request_log.Append("Stop listening.");
    }
}

bool HttpServer::StopForShutdown() {
    if (!daemon_) return true;
    const auto daemon = daemon_;
    daemon->Terminate();
    if (tls_daemon_) {
        tls_daemon_->Terminate();
        tls_daemon_->WaitFor(5000);
        ReleaseTlsListener(tls_daemon_);
    }
    return daemon->WaitFor(5000);
}

bool HttpServer::Fail(NotListening why) {
    // Whatever began to listen stops again.
    Deactivate();
    context_->request_log.Append(why.line);
    failure_ = std::move(why);
    return false;
}

void HttpServer::NotListeningBecause(NotListening why) {
    failure_ = std::move(why);
}

}  // namespace host
