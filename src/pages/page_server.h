// The pages' side of the server, which the listener runs for every request: the request handler
// of http with what it asks of Corvane's users and of the pages (http::PageSource), answered with
// one view of Corvane's settings for the whole request.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "audit/audit_trail.h"
#include "corvane/corvane_context.h"
#include "corvane/log_files.h"
#include "http/auth_log.h"
#include "http/login_throttle.h"
#include "http/request.h"
#include "http/request_handler.h"
#include "http/response.h"
#include "http/server_counters.h"
#include "http/sign_in.h"
#include "mail/charsets.h"
#include "pages/metrics.h"
#include "pages/page_gate.h"
#include "pages/rendered_message_cache.h"
#include "text/log_list.h"

namespace pages {

// What the pages are given of the server; fixed while the listener is active. The references
// live in what keep_alive holds, which the server keeps for the requests still running after a
// deactivation.
struct PageServerSetup {
    std::shared_ptr<const void> keep_alive;
    corvane::CorvaneContext& corvane;
    text::LogList& request_log;
    std::string web_root;  // the Root field
    bool require_authentication = true;
    bool module_pause_control = false;  // ModulePauseControl of http.ini
    int log_cut = corvane::kDefaultLogCut;
    std::optional<mail::CharsetId> page_charset = std::nullopt;  // PageCharset of http.ini
    RenderedMessageCache* rendered_messages = nullptr;
    PageGate* page_gate = nullptr;  // none: pages are built as many at once as they come
    const audit::AuditTrail* audit_trail = nullptr;
    http::LoginThrottle* login_throttle = nullptr;
    const http::AuthLog* auth_log = nullptr;
    // The sign-in page, its sessions and the secrets file; mode basic: the browser's login box.
    http::SignInSettings sign_in = {};
    // RedirectToTLS of http.ini while HTTPS listens: every request is sent to this port; 0: none.
    int redirect_to_tls_port = 0;
    // /metrics: the server's counters, the cache of Corvane's figures and MetricsToken of http.ini.
    http::ServerCounters* counters = nullptr;
    MetricsCache* metrics_cache = nullptr;
    std::string metrics_token;
};

class PageServer {
public:
    explicit PageServer(PageServerSetup setup);

    http::Response Handle(http::Request request) const;

private:
    PageServerSetup setup_;
    http::RequestSite site_;
};

}  // namespace pages
