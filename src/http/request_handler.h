// The request handler that the host installs in the listener: authentication, the request log,
// the cross-site check, and the choice between a generated page and a file of the web root.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/login_throttle.h"
#include "http/request.h"
#include "http/response.h"
#include "http/template_engine.h"
#include "platform/files.h"
#include "text/log_list.h"

namespace http {

inline constexpr std::string_view kRealm = "Mailbox http tools";

// The address of "Log out": it answers 401 for the realm to any request, so the browser forgets
// the login, and says so.
inline constexpr std::string_view kLogoutPath = "/logout";

// What the handler reads of the operator's settings; fixed while the listener is active.
struct RequestSite {
    const platform::Files& files;
    std::string root;  // the Root field
    bool require_authentication = true;
    text::LogList& request_log;
    std::optional<PageCharset> page_charset = std::nullopt;  // PageCharset of http.ini; none: the system's
    // RedirectToTLS of http.ini while HTTPS listens: every request is sent to this port; 0: none.
    int redirect_to_tls_port = 0;
};

// The pages behind the templates, as the host gives them for one request.
struct PageSource {
    // Whether the page that answers the request would change something: the cross-site check
    // refuses such a request from another site's page.
    std::function<bool(const Request&)> changes_something;
    std::function<PageAnswer(const Request&)> answer;
};

// A login that did not get in: a password check that failed, or an attempt the throttle refused
// unchecked. A request without credentials is no attempt (a browser asks so first).
struct LoginFailure {
    enum class Reason { kWrongPassword, kThrottled };
    std::string_view peer;
    std::string_view user;  // the name as the login resolved it
    Reason reason;
};

// The reason as the auth log writes it: one word, so a pattern can match it.
std::string_view LoginFailureReasonText(LoginFailure::Reason reason);

// What a request needs of Corvane, bound to one view of its settings for the whole request.
struct RequestServices {
    std::function<bool(std::string_view user, std::string_view password)> check_login;
    // The mailbox a login's user name (cut to 80 characters) names, as check_login resolves it;
    // none: the name trimmed. The throttle counts, and a failure reports, that name, so blanks or
    // a tail past the cut make no other name of it.
    std::function<std::string(std::string_view user)> login_name;
    // Counts failed logins and refuses attempts past the allowance; none: every attempt is checked.
    LoginThrottle* throttle = nullptr;
    std::function<void(const LoginFailure&)> login_failed;
    std::string postmaster_name;  // upper-cased
    PageSource pages;
};

// Answers one request: it works out the authenticated user and the role, and nothing changes
// the request after that.
Response HandleRequest(Request request, const RequestSite& site, const RequestServices& services);

// Nobody is the administrator without an authenticated, non-empty user name.
bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name);

// The "  Parameters: " log line, with the value of every parameter whose name holds "passw" hidden.
std::string ParametersLogLine(const Params& params);

}  // namespace http
