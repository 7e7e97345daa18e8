// Sign-in through a page (SignIn=page): who a request is by its session cookie, the sign-in form
// and its second factor, the session and device cookies that a right sign-in gets, and sign-out,
// which ends the session on the server. SignIn=basic keeps the browser's login box instead.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "http/auth.h"
#include "http/auth_secrets.h"
#include "http/page_source.h"
#include "http/pending_sign_ins.h"
#include "http/request.h"
#include "http/response.h"
#include "http/sessions.h"
#include "http/template_engine.h"
#include "platform/files.h"

namespace http {

enum class SignInMode {
    kBasic,  // the browser's login box (HTTP Basic), as before
    kPage,   // the sign-in page and sessions; Basic credentials of scripts still work
};

struct SignInSettings {
    SignInMode mode = SignInMode::kBasic;   // http.ini's default is page; the host sets it
    bool basic_changes_need_header = true;  // BasicChangesNeedHeader
    // RequireSecondFactor: upper-cased user names, "ADMINISTRATOR" for the postmaster, that must
    // enrol a second factor at their next sign-in.
    std::vector<std::string> require_second_factor;
    SessionStore* sessions = nullptr;
    PendingSignIns* pending = nullptr;
    AuthSecrets* secrets = nullptr;  // none: no second factor, no device cookies
};

// What a sign-in page is shown with.
struct SignInSite {
    const platform::Files& files;
    std::string_view root;
    const PageCharset* page_charset;
    const SignInSettings& settings;
    const LoginRules& logins;
};

// Whether the request's session cookie names a live session.
std::optional<SessionView> SessionOf(const Request& request, const SignInSettings& settings);

// Whether name must have a second factor: it has one, or RequireSecondFactor names it (or the
// administrator, and it is the postmaster); a store that could not be read asks it of everybody.
bool NeedsSecondFactor(std::string_view name, std::string_view postmaster_name,
                       const SignInSettings& settings);

// The sign-in form in the web root's signin.html, for a request that has no session: a right
// login then goes to the address the request asked for (a GET's), else to the start page.
Response SignInPage(const Request& request, const SignInSite& site);

// A request to /signin: the form's two steps, the enrolment it may ask for, and a GET, which shows
// the form (or, with a session, goes to the start page).
Response HandleSignIn(const Request& request, const SignInSite& site, const PageSource& pages);

// /logout with SignIn=page: the session ends on the server and its cookie goes; the device
// cookie stays, so a lock-out of the name still leaves this browser in.
Response SignOut(const Request& request, const SignInSettings& settings);

// Where a sign-in may go after it is done: a path of this server, else "/".
std::string SafeNext(std::string_view next);

}  // namespace http
