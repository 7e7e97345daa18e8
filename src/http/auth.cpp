// Logins and roles.
#include "http/auth.h"

#include "text/text.h"

namespace http {

std::string_view LoginFailureReasonText(LoginFailure::Reason reason) {
    switch (reason) {
        case LoginFailure::Reason::kWrongPassword:
            return "wrong-password";
        case LoginFailure::Reason::kThrottled:
            return "throttled";
    }
    return "unknown";
}

LoginResult LogIn(const Request& request, const PageSource& pages, const LoginRules& rules) {
    const std::string user = text::CutTo(request.user, 80);
    const std::string password = text::CutTo(request.password, 80);
    const bool attempt = !user.empty() || !password.empty();
    const std::string name = pages.LoginName(user);
    const auto report = [&](LoginFailure::Reason reason) {
        if (rules.login_failed) rules.login_failed({request.client_ip, name, reason});
    };
    if (attempt && rules.throttle) {
        const LoginDecision decision = rules.throttle->Decide(name, request.client_ip);
        if (decision.refused) {
            report(LoginFailure::Reason::kThrottled);
            return {false, decision.delay_ms};
        }
    }
    if (pages.CheckLogin(user, password)) return {true};
    if (attempt) {
        if (rules.throttle) rules.throttle->RecordFailure(name, request.client_ip);
        report(LoginFailure::Reason::kWrongPassword);
    }
    return {};
}

std::string CurrentUserOf(const Request& request, bool require_authentication) {
    return require_authentication ? text::CutTo(request.user, 80) : std::string();
}

bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name) {
    return !current_user.empty() && text::ToUpper(current_user) == postmaster_name;
}

}  // namespace http
