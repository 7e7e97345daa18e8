// The request handler that the listener runs for every request: the login, the request log, the
// cross-site check, and the choice between a generated page and a file of the web root. What the
// pages decide, it asks of them through http::PageSource.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/auth.h"
#include "http/page_source.h"
#include "http/request.h"
#include "http/response.h"
#include "http/sign_in.h"
#include "http/template_engine.h"
#include "platform/files.h"
#include "text/log_list.h"

namespace http {

inline constexpr std::string_view kRealm = "Mailbox http tools";

// The address of "Log out": it answers 401 for the realm to any request, so the browser forgets
// the login, and says so.
inline constexpr std::string_view kLogoutPath = "/logout";

// /metrics: for the bearer of MetricsToken, or the administrator.
inline constexpr std::string_view kMetricsPath = "/metrics";

// The JSON API's addresses, which the pages answer whatever parameters they carry, and whose
// refusals are JSON.
bool IsApiPath(std::string_view path);

// What the handler reads of the operator's settings; fixed while the listener is active.
struct RequestSite {
    const platform::Files& files;
    std::string root;  // the Root field
    bool require_authentication = true;
    text::LogList& request_log;
    std::optional<PageCharset> page_charset = std::nullopt;  // PageCharset of http.ini; none: the system's
    // RedirectToTLS of http.ini while HTTPS listens: every request is sent to this port; 0: none.
    int redirect_to_tls_port = 0;
    LoginRules logins = {};
    SignInSettings sign_in = {};
    std::string metrics_token = {};  // MetricsToken of http.ini; empty: /metrics is the administrator's alone
};

// Whether the web root file a path names is one that a browser without a session may fetch (and
// for which no login is asked or counted): a style sheet, a script, an image or an icon. The
// templates, the fragments and every other file still need a login.
bool IsPublicWebFile(std::string_view path);

// Answers one request: it works out the authenticated user and the role, and nothing changes
// the request after that.
Response HandleRequest(Request request, const RequestSite& site, const PageSource& pages);

// The "  Parameters: " log line, with the value of every parameter whose name holds "passw" hidden,
// and those of the sign-in's secrets (the form token, a code, a half-done sign-in's token).
std::string ParametersLogLine(const Params& params);

}  // namespace http
