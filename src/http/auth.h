// Logins and roles: who sent a request, worked out once by the request handler.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/auth_secrets.h"
#include "http/login_throttle.h"
#include "http/page_source.h"
#include "http/request.h"

namespace http {

// A login that did not get in: a password check that failed, an attempt the throttle refused
// unchecked, or a sign-in whose second factor got five wrong codes. A request without
// credentials is no attempt (a browser asks so first).
struct LoginFailure {
    enum class Reason { kWrongPassword, kThrottled, kWrongCode };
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
    // The key of the device cookies; none: no browser is known by one.
    const AuthSecrets* secrets = nullptr;
};

// One try of a name and a password, from a request (whose device cookie it may carry).
struct LoginAttempt {
    const Request& request;
    std::string_view user;
    std::string_view password;
};

struct LoginResult {
    bool in = false;
    int delay_ms = 0;       // how long a refusal the throttle made waits before it is sent
    std::string name;       // the mailbox the name resolved to
    std::string device_id;  // of the request's valid device cookie for that name; empty: none
};

// Whether the credentials let the request in; a failed or refused attempt is counted (by the
// device cookie that knows the browser, else by name and address) and reported.
LoginResult LogIn(const LoginAttempt& attempt, const PageSource& pages, const LoginRules& rules);
// The same for the request's Basic credentials.
LoginResult LogIn(const Request& request, const PageSource& pages, const LoginRules& rules);

// A failed login that is not a password's (five wrong codes of a second factor), counted and
// reported as one.
void RecordLoginFailure(const Request& request, std::string_view name, std::string_view device_id,
                        LoginFailure::Reason reason, const LoginRules& rules);

// The id of the request's device cookie for name, when the key signed it; empty otherwise.
std::string DeviceIdOf(const Request& request, std::string_view name, const AuthSecrets* secrets);

// The authenticated user of the request: the Basic user (at most 80 characters) when
// authentication is on, else nobody.
std::string CurrentUserOf(const Request& request, bool require_authentication);

// Nobody is the administrator without an authenticated, non-empty user name.
bool IsAdministrator(std::string_view current_user, std::string_view postmaster_name);

}  // namespace http
