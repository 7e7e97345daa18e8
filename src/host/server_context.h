// The process-wide records of one server: the two log lists, Corvane's settings and the platform
// services that reach them. Owned by the main window; requests in flight share it, so it lives on
// until the last of them ends.
#pragma once

#include <memory>
#include <optional>

#include "audit/audit_trail.h"
#include "corvane/command_pipe.h"
#include "corvane/corvane_context.h"
#include "corvane/log_files.h"
#include "host/request_log_file.h"
#include "http/auth_log.h"
#include "http/auth_secrets.h"
#include "http/login_throttle.h"
#include "http/pending_sign_ins.h"
#include "http/request_limits.h"
#include "http/server_counters.h"
#include "http/sessions.h"
#include "http/sign_in.h"
#include "mail/charsets.h"
#include "pages/metrics.h"
#include "pages/page_gate.h"
#include "pages/rendered_message_cache.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "platform/processors.h"
#include "platform/registry.h"
#include "platform/services.h"
#include "platform/windows.h"
#include "text/log_list.h"

namespace host {

struct PlatformServices {
    std::shared_ptr<platform::Files> files = std::make_shared<platform::Files>();
    std::shared_ptr<platform::Registry> registry = platform::MakeSystemRegistry();
    std::shared_ptr<platform::ServiceManager> service_manager = platform::MakeSystemServiceManager();
    std::shared_ptr<const platform::Clock> clock = std::make_shared<platform::SystemClock>();
    std::shared_ptr<platform::WindowSystem> windows = platform::MakeSystemWindows();
};

struct ServerContext {
    // show_message: a message box for the operator.
    ServerContext(PlatformServices services_in, std::function<void(std::string_view)> show_message)
        : services(std::move(services_in)),
          corvane({*services.files, *services.registry, *services.clock, *services.windows,
                   *services.service_manager, platform::ShellOpen, std::move(show_message)},
                  session_list) {}

    const PlatformServices services;
    text::LogList request_log;   // the HTTP side: activation, requests, files served
    text::LogList session_list;  // the Corvane side: start-up, settings, commands
    // RequestLogFile of http.ini: both lists also in daily files; none: no file. Made once http.ini
    // has been read; gone before the lists that hand it their lines.
    std::unique_ptr<RequestLogFile> request_log_file;
    corvane::CorvaneContext corvane;
    http::RequestLimits limits;
    // Failed logins, kept across activations; made once http.ini has been read.
    std::unique_ptr<http::LoginThrottle> login_throttle;
    std::unique_ptr<http::AuthLog> auth_log;
    // The sign-in page's sessions and half-done sign-ins, in memory only: a restart ends them;
    // the secrets file's store; and how http.ini sets the sign-in (its stores point to these).
    std::unique_ptr<http::SessionStore> sessions;
    std::unique_ptr<http::PendingSignIns> pending_sign_ins;
    std::unique_ptr<http::AuthSecrets> auth_secrets;
    http::SignInSettings sign_in;
    bool IsServiceMode = false;
    bool ModulePauseControl = false;
    int LogCut = corvane::kDefaultLogCut;  // http.ini: bytes of a log read when it is shown
    // PageCharset of http.ini: the charset pages are sent in; none: the system's.
    std::optional<mail::CharsetId> PageCharset;
    // AuditLogFile of http.ini: where changes and others' reads of a mailbox are recorded; none: nowhere.
    std::optional<audit::AuditTrail> audit_trail;
    bool SettingsFresh = false;  // from the first reading of Corvane's settings until the next activation
    // Corvane's command interface; made at start-up and stopped at shutdown, but kept until the
    // last request that may still use it has ended.
    std::unique_ptr<corvane::TPipeClientWrapper> pipe_client;
    // The reader's rendered messages: some hundreds of ordinary ones.
    static constexpr std::size_t kRenderedMessageBytes = std::size_t{2} << 20;
    pages::RenderedMessageCache rendered_messages{kRenderedMessageBytes};
    // What every listener and worker counts, for /metrics; kept across activations.
    const std::shared_ptr<http::ServerCounters> counters = std::make_shared<http::ServerCounters>();
    // /metrics: MetricsToken of http.ini, and Corvane's figures kept for MetricsCacheSeconds.
    std::string MetricsToken;
    std::unique_ptr<pages::MetricsCache> metrics_cache;
    // Pages built at once: one a processor the server may use.
    pages::PageGate page_gate{static_cast<std::size_t>(platform::UsableProcessorCount())};
};

}  // namespace host
