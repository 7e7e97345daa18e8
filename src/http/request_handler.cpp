// The request handler.
#include "http/request_handler.h"

#include "http/cross_site.h"
#include "http/file_server.h"
#include "http/small_pages.h"
#include "http/tls_redirect.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::string_view kHtmlType = "Content-type: text/html";
constexpr std::string_view kNoStore = "Cache-Control: no-store";

// One of the server's own small pages: HTML, neither kept in a cache nor shown in another site's frame.
Response OwnPage(int status, std::string body, std::string_view realm = {}) {
    Response response;
    response.status = status;
    response.headers = {std::string(kHtmlType), std::string(kNoStore)};
    ForbidFraming(response.headers);
    response.body = std::move(body);
    response.realm = realm;
    return response;
}

// Every request to the logout address is refused with the challenge, whatever login it carries:
// a browser then drops the login it holds for the realm.
Response LogOut(const Request& request, std::string_view method, const RequestSite& site) {
    if (site.request_log.Enabled()) {
        site.request_log.Append("Command " + std::string(method) + " " + request.path + " received from " +
                                request.client_ip + ":" + std::to_string(request.client_port));
    }
    if (!site.require_authentication) return OwnPage(200, LoggedOutPage(false));
    return OwnPage(401, LoggedOutPage(true), kRealm);
}

Response AuthenticationFailed() {
    return OwnPage(401, AuthenticationFailedPage(), kRealm);
}

// Whether the request's login lets it in; a failed or refused attempt is counted and reported.
bool LoggedIn(const Request& request, const RequestServices& services, int& delay_ms) {
    const std::string user = text::CutTo(request.user, 80);
    const std::string password = text::CutTo(request.password, 80);
    const bool attempt = !user.empty() || !password.empty();
    const std::string name = services.login_name ? services.login_name(user) : text::Trim(user);
    const auto report = [&](LoginFailure::Reason reason) {
        if (services.login_failed) services.login_failed({request.client_ip, name, reason});
    };
    if (attempt && services.throttle) {
        const LoginDecision decision = services.throttle->Decide(name, request.client_ip);
        if (decision.refused) {
            delay_ms = decision.delay_ms;
            report(LoginFailure::Reason::kThrottled);
            return false;
        }
    }
    if (services.check_login && services.check_login(user, password)) return true;
    if (attempt) {
        if (services.throttle) services.throttle->RecordFailure(name, request.client_ip);
        report(LoginFailure::Reason::kWrongPassword);
    }
    return false;
}

}  // namespace

std::string_view LoginFailureReasonText(LoginFailure::Reason reason) {
    switch (reason) {
        case LoginFailure::Reason::kWrongPassword:
            return "wrong-password";
        case LoginFailure::Reason::kThrottled:
            return "throttled";
    }
    return "unknown";
}

bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name) {
    return !current_user.empty() && text::ToUpper(current_user) == postmaster_name;
}

std::string ParametersLogLine(const Params& params) {
    std::string line = "  Parameters: ";
    for (const auto& param : params) {
        const auto split = text::SplitAt(param, '=');
        if (text::FindIgnoreCase(split.before, "passw") != std::string_view::npos) {
            line.append(split.before).append("=*****");
        } else {
            line.append(param);
        }
        line += ' ';
    }
    return line;
}

Response HandleRequest(Request request, const RequestSite& site, const RequestServices& services) {
    const std::string method = MethodOf(request);
    // Before the login check: the credentials of a login asked for here would cross in the clear.
    if (site.redirect_to_tls_port != 0) {
        Response redirect = RedirectToTls(request, site.redirect_to_tls_port);
        if (site.request_log.Enabled()) {
            site.request_log.Append("Command " + method + " " + request.path + " received from " +
                                    request.client_ip + ":" + std::to_string(request.client_port) +
                                    ", sent to HTTPS");
        }
        return redirect;
    }
    if (request.path == kLogoutPath) return LogOut(request, method, site);
    if (site.require_authentication) {
        int delay_ms = 0;
        if (!LoggedIn(request, services, delay_ms)) {
            Response refused = AuthenticationFailed();
            refused.delay_ms = delay_ms;
            return refused;
        }
    }
    request.current_user = CurrentUserOf(request, site.require_authentication);
    request.administrator = IsAdministrator(request.current_user, services.postmaster_name);
    const bool action_request = request.HasParameters();
    const bool start_page = !action_request && request.path == "/" && site.require_authentication;
    // The log shows the parameters as the request sent them.
    const bool log = site.request_log.Enabled();
    const std::string parameters_line = action_request && log ? ParametersLogLine(request.params) : "";
    // The first "template" entry wins, so one the caller sent stays in force.
    if ((action_request || start_page) && !request.administrator)
        request.params.push_back("template=usermbox.html");
    const Request& finished = request;

    if (log) {
        site.request_log.Append("Command " + method + " " + finished.path + " received from " +
                                finished.client_ip + ":" + std::to_string(finished.client_port));
    }

    if (action_request && services.pages.changes_something && services.pages.changes_something(finished)) {
        const std::string host = finished.HeaderValue("Host");
        const std::string origin = finished.HeaderValue("Origin");
        const std::string referer = finished.HeaderValue("Referer");
        const std::string fetch_site = finished.HeaderValue("Sec-Fetch-Site");
        if (IsCrossSite({host, origin, referer, fetch_site})) {
            if (log) site.request_log.Append("  Cross-site request refused");
            return OwnPage(403, CrossSitePage());
        }
    }

    if (!action_request && !start_page)
        return ServeFile(finished, method, {site.files, site.root, site.request_log});
    if (action_request && log) site.request_log.Append(parameters_line);
    PageAnswer answer = services.pages.answer ? services.pages.answer(finished) : GeneratedPage{};
    Response response;
    if (auto* own = std::get_if<Response>(&answer)) {
        response = std::move(*own);
    } else {
        const GeneratedPage& page = std::get<GeneratedPage>(answer);
        response =
            RunTemplateEngine(finished.params, page.html,
                              {site.files, site.root, site.page_charset ? &*site.page_charset : nullptr});
        response.status = page.status;
    }
    // Pages and downloads show mail and settings, which must not stay in a shared cache, nor show
    // in another site's frame.
    response.headers.emplace_back(kNoStore);
    ForbidFraming(response.headers);
    return response;
}

}  // namespace http
