// Sign-in through a page.
#include "http/sign_in.h"

#include <stdexcept>

#include "http/cookies.h"
#include "http/cross_site.h"
#include "http/device_cookie.h"
#include "http/request_handler.h"
#include "http/response.h"
#include "http/sign_in_pages.h"
#include "http/small_pages.h"
#include "platform/random.h"
#include "text/control_characters.h"
#include "text/text.h"

namespace http {
namespace {

constexpr int kWrongCodesAllowed = 5;
constexpr std::size_t kSecretBytes = 20;  // 160 bits, as RFC 4226 recommends
constexpr std::size_t kMaxNext = 2000;

constexpr std::string_view kWrongLogin = "The mailbox name or the password is wrong.";
constexpr std::string_view kNoSecrets =
    "Signing in is not possible now: the server cannot read its secrets file. The operator's session list "
    "says why.";

// A page of the sign-in in signin.html; no request may choose another template for it.
Response SignInAnswer(const SignInSite& site, std::string_view html, int status = 200) {
    Response response =
        RunTemplateEngine({}, html, {site.files, site.root, site.page_charset}, kSignInTemplate);
    response.status = status;
    response.headers.emplace_back("Cache-Control: no-store");
    ForbidFraming(response.headers);
    return response;
}

Response SeeOther(std::string_view location) {
    Response response;
    response.status = 303;
    response.headers = {"Location: " + std::string(location), "Cache-Control: no-store"};
    ForbidFraming(response.headers);
    return response;
}

// The session's cookie, and a device cookie for a browser that has none for the user yet.
void OpenSession(Response& response, const Request& request, const SignInSite& site, std::string_view user,
                 std::string_view device_id) {
    const SessionStore::Opened opened = site.settings.sessions->Open(user);
    response.headers.push_back(SetCookieLine(CookieName(kSessionCookie, request.over_tls),
                                             opened.cookie_value, request.over_tls, -1));
    if (site.settings.secrets != nullptr && site.settings.secrets->Usable() && device_id.empty()) {
        const std::string key = site.settings.secrets->DeviceKey();
        response.headers.push_back(SetCookieLine(CookieName(DeviceCookieName(key, user), request.over_tls),
                                                 NewDeviceCookieValue(key, user), request.over_tls,
                                                 kDeviceCookieSeconds));
    }
}

std::string NewSecret() {
    platform::Result<std::string> secret = platform::SystemRandomBytes(kSecretBytes);
    if (!secret.ok()) throw std::runtime_error(platform::Describe(secret.Error()));
    return secret.Value();
}

// The second step: a code for the second factor, or for its enrolment.
Response HandleCode(const Request& request, const SignInSite& site, std::string_view token) {
    PendingSignIns& pending = *site.settings.pending;
    std::optional<PendingSignIn> sign_in = pending.Find(token);
    if (!sign_in)
        return SignInAnswer(site, SignInFormHtml("/", "The sign-in took too long. Please sign in again."));
    const std::string code = text::Trim(ParamValue(request.params, "code"));
    AuthSecrets* secrets = site.settings.secrets;
    bool right = false;
    if (!sign_in->enrolment_secret.empty()) {
        right = secrets != nullptr && secrets->ConfirmsSecret(sign_in->enrolment_secret, code);
    } else {
        right = secrets != nullptr && secrets->CheckCode(sign_in->user, code);
    }
    if (!right) {
        if (++sign_in->wrong_codes >= kWrongCodesAllowed) {
            pending.Remove(token);
            RecordLoginFailure(request, sign_in->user, sign_in->device_id, LoginFailure::Reason::kWrongCode,
                               site.logins);
            return SignInAnswer(site,
                                SignInFormHtml(sign_in->next, "Too many wrong codes. Please sign in again."));
        }
        pending.Update(token, *sign_in);
        const std::string_view again = "That code is not right. Please try again.";
        return SignInAnswer(
            site, sign_in->enrolment_secret.empty()
                      ? SecondFactorPromptHtml(token, again)
                      : SignInEnrolmentHtml(token, sign_in->user, sign_in->enrolment_secret, again));
    }
    pending.Remove(token);
    if (sign_in->enrolment_secret.empty()) {
        Response response = SeeOther(sign_in->next);
        OpenSession(response, request, site, sign_in->user, sign_in->device_id);
        return response;
    }
    platform::Result<std::vector<std::string>> codes =
        secrets->TurnOn(sign_in->user, sign_in->enrolment_secret);
    if (!codes.ok())
        return SignInAnswer(site, SignInFormHtml(sign_in->next, "The second factor could not be stored. " +
                                                                    std::string(kNoSecrets)));
    Response response = SignInAnswer(site, RecoveryCodesHtml(codes.Value(), sign_in->next));
    OpenSession(response, request, site, sign_in->user, sign_in->device_id);
    return response;
}

// The first step: the name and the password.
Response HandlePassword(const Request& request, const SignInSite& site, const PageSource& pages) {
    const std::string next = SafeNext(ParamValue(request.params, "next"));
    const std::string user = ParamValue(request.params, "user");
    const std::string password = ParamValue(request.params, "password");
    if (site.settings.secrets != nullptr && !site.settings.secrets->Usable())
        return SignInAnswer(site, SignInFormHtml(next, kNoSecrets, user));
    const LoginResult login = LogIn({request, user, password}, pages, site.logins);
    if (!login.in) {
        Response refused = SignInAnswer(site, SignInFormHtml(next, kWrongLogin, user));
        refused.delay_ms = login.delay_ms;
        return refused;
    }
    AuthSecrets* secrets = site.settings.secrets;
    if (secrets != nullptr && secrets->HasSecondFactor(login.name)) {
        const std::string token = site.settings.pending->Add({login.name, next, login.device_id, 0, {}, 0});
        return SignInAnswer(site, SecondFactorPromptHtml(token));
    }
    if (secrets != nullptr && NeedsSecondFactor(login.name, pages.PostmasterName(), site.settings)) {
        const std::string secret = NewSecret();
        const std::string token =
            site.settings.pending->Add({login.name, next, login.device_id, 0, secret, 0});
        return SignInAnswer(site, SignInEnrolmentHtml(token, login.name, secret));
    }
    Response response = SeeOther(next);
    OpenSession(response, request, site, login.name, login.device_id);
    return response;
}

}  // namespace

std::string SafeNext(std::string_view next) {
    // "//host" and "/\host" name another host to a browser; a line end would split the header.
    if (next.empty() || next.size() > kMaxNext || next.front() != '/' || next.starts_with("//") ||
        next.starts_with("/\\") || next.find('\\') != std::string_view::npos ||
        text::HoldsControlCharacter(next) || next.find(' ') != std::string_view::npos)
        return "/";
    const std::string_view path = next.substr(0, next.find('?'));
    if (path == kSignInPath || path == kLogoutPath) return "/";
    return std::string(next);
}

std::optional<SessionView> SessionOf(const Request& request, const SignInSettings& settings) {
    if (settings.mode != SignInMode::kPage || settings.sessions == nullptr) return std::nullopt;
    const auto cookie = CookieValue(request, CookieName(kSessionCookie, request.over_tls));
    if (!cookie) return std::nullopt;
    return settings.sessions->Find(*cookie);
}

bool NeedsSecondFactor(std::string_view name, std::string_view postmaster_name,
                       const SignInSettings& settings) {
    if (settings.secrets == nullptr) return false;
    if (!settings.secrets->Usable() || settings.secrets->HasSecondFactor(name)) return true;
    const std::string upper = text::ToUpper(name);
    for (const std::string& required : settings.require_second_factor) {
        if (required == upper) return true;
        if (required == "ADMINISTRATOR" && !postmaster_name.empty() && upper == postmaster_name) return true;
    }
    return false;
}

Response SignInPage(const Request& request, const SignInSite& site) {
    const bool reads = MethodOf(request) == "GET" || MethodOf(request) == "HEAD";
    std::string next = "/";
    if (reads) next = SafeNext(request.query.empty() ? request.path : request.path + "?" + request.query);
    return SignInAnswer(site, SignInFormHtml(next));
}

Response HandleSignIn(const Request& request, const SignInSite& site, const PageSource& pages) {
    if (!request.IsPost()) {
        if (SessionOf(request, site.settings)) return SeeOther("/");
        return SignInAnswer(site, SignInFormHtml("/"));
    }
    // Another site's form must not sign a browser in, not even as someone else.
    if (IsCrossSite({request.HeaderValue("Host"), request.HeaderValue("Origin"),
                     request.HeaderValue("Referer"), request.HeaderValue("Sec-Fetch-Site")})) {
        Response refused = SmallPageAnswer(403, CrossSitePage());
        refused.headers.emplace_back("Cache-Control: no-store");
        ForbidFraming(refused.headers);
        return refused;
    }
    if (const std::string token = ParamValue(request.params, "pending"); !token.empty())
        return HandleCode(request, site, token);
    return HandlePassword(request, site, pages);
}

Response SignOut(const Request& request, const SignInSettings& settings) {
    if (const auto session = SessionOf(request, settings)) settings.sessions->End(session->key);
    Response response = SmallPageAnswer(200, SignedOutPage());
    response.headers.emplace_back("Cache-Control: no-store");
    ForbidFraming(response.headers);
    response.headers.push_back(
        SetCookieLine(CookieName(kSessionCookie, request.over_tls), "", request.over_tls, 0));
    return response;
}

}  // namespace http
