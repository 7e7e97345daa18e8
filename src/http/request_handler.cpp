// The request handler.
#include "http/request_handler.h"

#include "crypto/constant_time.h"
#include "http/file_server.h"
#include "http/proof_of_intent.h"
#include "http/sign_in_pages.h"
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

void LogCommand(const Request& request, std::string_view method, const RequestSite& site) {
    if (!site.request_log.Enabled()) return;
    site.request_log.Append("Command " + std::string(method) + " " + request.path + " received from " +
                            request.client_ip + ":" + std::to_string(request.client_port));
}

// Every request to the logout address is refused with the challenge, whatever login it carries:
// a browser then drops the login it holds for the realm.
Response LogOut(const Request& request, std::string_view method, const RequestSite& site) {
    LogCommand(request, method, site);
    if (!site.require_authentication) return OwnPage(200, LoggedOutPage(false));
    return OwnPage(401, LoggedOutPage(true), kRealm);
}

Response AuthenticationFailed() {
    return OwnPage(401, AuthenticationFailedPage(), kRealm);
}

bool HidesValue(std::string_view name) {
    return text::FindIgnoreCase(name, "passw") != std::string_view::npos ||
           text::EqualsIgnoreCase(name, kFormTokenName) || text::EqualsIgnoreCase(name, "code") ||
           text::EqualsIgnoreCase(name, "pending");
}

// A refusal of the handler's own: its small page, or for the API the same in JSON.
Response Refusal(const Request& request, int status, std::string page, std::string_view error) {
    if (!IsApiPath(request.path)) return OwnPage(status, std::move(page));
    Response response;
    response.status = status;
    response.headers = {"Content-Type: application/json; charset=utf-8", std::string(kNoStore)};
    response.body = "{\"error\":\"" + std::string(error) + "\"}\n";
    return response;
}

constexpr std::string_view kPublicExtensions[] = {"css",  "js",  "gif", "png", "jpg",
                                                  "jpeg", "svg", "ico", "bmp", "webp"};

}  // namespace

bool IsApiPath(std::string_view path) {
    return path.starts_with("/api/");
}

bool IsPublicWebFile(std::string_view path) {
    const std::string_view name = path.substr(path.find_last_of("/\\") + 1);
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string_view::npos) return false;
    const std::string_view extension = name.substr(dot + 1);
    for (const std::string_view allowed : kPublicExtensions)
        if (text::EqualsIgnoreCase(extension, allowed)) return true;
    return false;
}

std::string ParametersLogLine(const Params& params) {
    std::string line = "  Parameters: ";
    for (const Param& param : params) {
        line.append(param.name).append("=");
        line.append(HidesValue(param.name) ? "*****" : param.value);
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
    // A scraper proves itself by its token alone, and is asked for no login.
    const bool metrics = request.path == kMetricsPath;
    if (metrics && !site.metrics_token.empty() && !request.bearer_token.empty() &&
        crypto::ConstantTimeEquals(request.bearer_token, site.metrics_token)) {
        LogCommand(request, method, site);
        return pages.Metrics();
    }
    const SignInSettings& sign_in = site.sign_in;
    const bool page_sign_in = site.require_authentication && sign_in.mode == SignInMode::kPage &&
                              sign_in.sessions != nullptr && sign_in.pending != nullptr;
    if (request.path == kLogoutPath) {
        if (!page_sign_in) return LogOut(request, method, site);
        LogCommand(request, method, site);
        return SignOut(request, sign_in);
    }
    const bool api_request = IsApiPath(request.path);
    const bool action_request = request.HasParameters() || api_request;
    const bool start_page = !action_request && request.path == "/" && site.require_authentication;
    const bool file_request = !action_request && !start_page && request.path != kSignInPath;
    // The sign-in page's style, scripts and images, for which no login is asked or counted: a
    // browser that changed its password may still send the old one for them.
    if (site.require_authentication && file_request && IsPublicWebFile(request.path) &&
        !site.files.FolderExists(site.root + request.path)) {
        LogCommand(request, method, site);
        return ServeFile(request, method, {site.files, site.root, site.request_log});
    }
    const PageCharset* page_charset = site.page_charset ? &*site.page_charset : nullptr;
    const SignInSite sign_in_site{site.files, site.root, page_charset, sign_in, site.logins};
    if (site.require_authentication) {
        const std::optional<SessionView> session = page_sign_in ? SessionOf(request, sign_in) : std::nullopt;
        if (page_sign_in && request.path == kSignInPath) {
            LogCommand(request, method, site);
            if (action_request && site.request_log.Enabled())
                site.request_log.Append(ParametersLogLine(request.params));
            return HandleSignIn(request, sign_in_site, pages);
        }
        const std::optional<std::string> token_user =
            !request.bearer_token.empty() && sign_in.secrets != nullptr
                ? sign_in.secrets->TokenUser(request.bearer_token)
                : std::nullopt;
        if (!request.bearer_token.empty() && !token_user) {
            LogCommand(request, method, site);
            if (site.request_log.Enabled()) site.request_log.Append("  Token refused");
            return Refusal(request, 401, AuthenticationFailedPage(),
                           "The token is not one of this server's.");
        }
        if (token_user) {
            request.current_user = text::CutTo(*token_user, 80);
            request.signed_in.by = SignedIn::By::kToken;
        } else if (session) {
            request.current_user = text::CutTo(session->user, 80);
            request.signed_in = {SignedIn::By::kSession, session->key, session->form_token};
        } else if (page_sign_in && request.user.empty() && request.password.empty() && !api_request &&
                   !metrics) {
            LogCommand(request, method, site);
            return SignInPage(request, sign_in_site);
        } else {
            const LoginResult login = LogIn(request, pages, site.logins);
            if (!login.in) {
                Response refused = api_request ? Refusal(request, 401, {}, "Authentication failed.")
                                               : AuthenticationFailed();
                refused.realm = kRealm;
                refused.delay_ms = login.delay_ms;
                return refused;
            }
            request.current_user = CurrentUserOf(request, true);
            request.signed_in.by = SignedIn::By::kBasic;
            // A second factor is proved through the sign-in page alone; a password alone reads.
            SignInSettings basic_rules = sign_in;
            if (!page_sign_in) basic_rules.require_second_factor.clear();
            request.signed_in.reads_only = NeedsSecondFactor(login.name, pages.PostmasterName(), basic_rules);
        }
    }
    request.signed_in.header_needed = sign_in.basic_changes_need_header;
    request.administrator = IsAdministrator(request.current_user, pages.PostmasterName());
    // The log shows the parameters as the request sent them.
    const bool log = site.request_log.Enabled();
    const std::string parameters_line = action_request && log ? ParametersLogLine(request.params) : "";
    const Request& finished = request;

    LogCommand(finished, method, site);

    if (metrics) {
        if (finished.administrator) return pages.Metrics();
        return OwnPage(403, AccessDeniedPage());
    }
    if (action_request) {
        switch (pages.JudgeChange(finished)) {
            case ChangeVerdict::kServe:
                break;
            case ChangeVerdict::kRefuseCrossSite:
                if (log) site.request_log.Append("  Cross-site request refused");
                return Refusal(finished, 403, CrossSitePage(), "A change from another site is refused.");
            case ChangeVerdict::kRefuseNoProof:
                if (log) site.request_log.Append("  Change refused: no proof of intent");
                return Refusal(
                    finished, 403, NoProofOfIntentPage(),
                    "A change needs proof of intent: a token, the form token or X-Requested-With.");
            case ChangeVerdict::kRefuseReadOnly:
                if (log)
                    site.request_log.Append("  Change refused: a second factor's user with a password alone");
                return Refusal(finished, 403, ReadsOnlyPage(),
                               "Signed in by password alone, a user with a second factor changes nothing.");
        }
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
        response = RunTemplateEngine(finished.params, page.html,
                                     {site.files, site.root, page_charset, finished.signed_in.form_token},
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
