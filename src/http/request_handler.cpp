// The request handler.
#include "http/request_handler.h"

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

}  // namespace

std::string ParametersLogLine(const Params& params) {
    std::string line = "  Parameters: ";
    for (const Param& param : params) {
        line.append(param.name).append("=");
        line.append(text::FindIgnoreCase(param.name, "passw") != std::string_view::npos ? "*****"
                                                                                        : param.value);
        line += ' ';
    }
    return line;
}

Response HandleRequest(Request request, const RequestSite& site, const PageSource& pages) {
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
        const LoginResult login = LogIn(request, pages, site.logins);
        if (!login.in) {
            Response refused = AuthenticationFailed();
            refused.delay_ms = login.delay_ms;
            return refused;
        }
    }
    request.current_user = CurrentUserOf(request, site.require_authentication);
    request.administrator = IsAdministrator(request.current_user, pages.PostmasterName());
    const bool action_request = request.HasParameters();
    const bool start_page = !action_request && request.path == "/" && site.require_authentication;
    // The log shows the parameters as the request sent them.
    const bool log = site.request_log.Enabled();
    const std::string parameters_line = action_request && log ? ParametersLogLine(request.params) : "";
    const Request& finished = request;

    if (log) {
        site.request_log.Append("Command " + method + " " + finished.path + " received from " +
                                finished.client_ip + ":" + std::to_string(finished.client_port));
    }

    if (action_request && pages.JudgeChange(finished) == ChangeVerdict::kRefuseCrossSite) {
        if (log) site.request_log.Append("  Cross-site request refused");
        return OwnPage(403, CrossSitePage());
    }

    if (!action_request && !start_page)
        return ServeFile(finished, method, {site.files, site.root, site.request_log});
    if (action_request && log) site.request_log.Append(parameters_line);
    PageAnswer answer = pages.Answer(finished);
    Response response;
    if (auto* own = std::get_if<Response>(&answer)) {
        response = std::move(*own);
    } else {
        const GeneratedPage& page = std::get<GeneratedPage>(answer);
        response =
            RunTemplateEngine(finished.params, page.html,
                              {site.files, site.root, site.page_charset ? &*site.page_charset : nullptr},
                              page.template_name, {page.title, page.menu});
        response.status = page.status;
    }
    // Pages and downloads show mail and settings, which must not stay in a shared cache, nor show
    // in another site's frame.
    response.headers.emplace_back(kNoStore);
    ForbidFraming(response.headers);
    return response;
}

}  // namespace http
