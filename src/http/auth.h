// Logins and roles: who sent a request, worked out once by the request handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/login_throttle.h"
#include "http/page_source.h"
#include "http/request.h"

namespace http {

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

// How logins are checked: by the pages' CheckLogin, past the throttle when there is one, with
// every failure reported.
struct LoginRules {
    // Counts failed logins and refuses attempts past the allowance; none: every attempt is checked.
    LoginThrottle* throttle = nullptr;
    std::function<void(const LoginFailure&)> login_failed;
};

struct LoginResult {
    bool in = false;
    int delay_ms = 0;  // how long a refusal the throttle made waits before it is sent
};

// Whether the request's Basic credentials let it in; a failed or refused attempt is counted and
// reported.
LoginResult LogIn(const Request& request, const PageSource& pages, const LoginRules& rules);

// The authenticated user of the request: the Basic user (at most 80 characters) when
// authentication is on, else nobody.
std::string CurrentUserOf(const Request& request, bool require_authentication);

// Nobody is the administrator without an authenticated, non-empty user name.
bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name);

}  // namespace http
