// Logins and roles.
#include "http/auth.h"

#include "http/cookies.h"
#include "http/device_cookie.h"
#include "text/text.h"

namespace http {

std::string_view LoginFailureReasonText(LoginFailure::Reason reason) {
    switch (reason) {
        case LoginFailure::Reason::kWrongPassword:
            return "wrong-password";
        case LoginFailure::Reason::kThrottled:
            return "throttled";
        case LoginFailure::Reason::kWrongCode:
            return "wrong-code";
    }
    return "unknown";
}

std::string DeviceIdOf(const Request& request, std::string_view name, const AuthSecrets* secrets) {
    // The name's HMAC is worked out only for a request that brings some device cookie, which most do not.
    if (secrets == nullptr || name.empty() || !CookiesMention(request, kDeviceCookiePrefix) ||
        !secrets->Usable())
        return {};
    const std::string key = secrets->DeviceKey();
    const auto value = CookieValue(request, CookieName(DeviceCookieName(key, name), request.over_tls));
    if (!value) return {};
    return VerifiedDeviceId(key, name, *value).value_or("");
}

LoginResult LogIn(const LoginAttempt& attempt, const PageSource& pages, const LoginRules& rules) {
    const std::string user = text::CutTo(attempt.user, 80);
    const std::string password = text::CutTo(attempt.password, 80);
    const bool tried = !user.empty() || !password.empty();
    LoginResult result;
    result.name = pages.LoginName(user);
    result.device_id = DeviceIdOf(attempt.request, result.name, rules.secrets);
    const auto report = [&](LoginFailure::Reason reason) {
        if (rules.login_failed) rules.login_failed({attempt.request.client_ip, result.name, reason});
    };
    if (tried && rules.throttle) {
        const LoginDecision decision =
            rules.throttle->Decide(result.name, attempt.request.client_ip, result.device_id);
        if (decision.refused) {
            report(LoginFailure::Reason::kThrottled);
            result.delay_ms = decision.delay_ms;
            return result;
        }
    }
    if (pages.CheckLogin(user, password)) {
        result.in = true;
        return result;
    }
    if (tried) {
        if (rules.throttle)
            rules.throttle->RecordFailure(result.name, attempt.request.client_ip, result.device_id);
        report(LoginFailure::Reason::kWrongPassword);
    }
    return result;
}

LoginResult LogIn(const Request& request, const PageSource& pages, const LoginRules& rules) {
    return LogIn({request, request.user, request.password}, pages, rules);
}

void RecordLoginFailure(const Request& request, std::string_view name, std::string_view device_id,
                        LoginFailure::Reason reason, const LoginRules& rules) {
    if (rules.throttle) rules.throttle->RecordFailure(name, request.client_ip, device_id);
    if (rules.login_failed) rules.login_failed({request.client_ip, name, reason});
}

std::string CurrentUserOf(const Request& request, bool require_authentication) {
    return require_authentication ? text::CutTo(request.user, 80) : std::string();
}

bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name) {
    return !current_user.empty() && text::ToUpper(current_user) == postmaster_name;
}

}  // namespace http
