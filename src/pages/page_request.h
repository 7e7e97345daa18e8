// What every page builder of one request works with.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "audit/audit_trail.h"
#include "corvane/corvane_context.h"
#include "corvane/log_files.h"
#include "http/auth_secrets.h"
#include "http/request.h"
#include "http/sessions.h"
#include "mail/mail_locale.h"
#include "pages/page_gate.h"
#include "pages/rendered_message_cache.h"

namespace pages {

struct PageRequest {
    // For a request the handler finished: its user and role as it worked them out.
    PageRequest(corvane::CorvaneContext& corvane_in, const corvane::CorvaneSettings& settings_in,
                const http::Request& request, bool module_pause_control_in = false,
                const mail::MailLocale* mail_locale_in = nullptr, int log_cut_in = corvane::kDefaultLogCut);
    // For a user named directly; the role follows from Corvane's postmaster.
    PageRequest(corvane::CorvaneContext& corvane_in, const corvane::CorvaneSettings& settings_in,
                std::string_view current_user_in, bool module_pause_control_in = false,
                const mail::MailLocale* mail_locale_in = nullptr, int log_cut_in = corvane::kDefaultLogCut);

    corvane::CorvaneContext& corvane;
    const corvane::CorvaneSettings& settings;  // one view of Corvane's settings for the whole request
    std::string_view current_user;             // the authenticated user; empty when logins are off
    bool administrator = false;
    std::string method;  // the request's, as the handler compares it; empty for a user named directly
    bool module_pause_control = false;  // ModulePauseControl of http.ini
    // The charset, time zone and formats messages are shown in; the system's when not given.
    const mail::MailLocale* mail_locale = nullptr;
    int log_cut = corvane::kDefaultLogCut;  // LogCut of http.ini: how much of a log is shown
    // PageCharset of http.ini: the charset pages are sent in, when not the system's.
    std::optional<mail::CharsetId> page_charset;
    // The server's rendered messages, which the reader uses again; none: every one is rendered.
    RenderedMessageCache* rendered_messages = nullptr;
    // The page's place among those built at once, let go while it waits on Corvane; none: no gate.
    PageGate::Pass* builder = nullptr;
    std::string_view peer_address;  // the client's address, for the audit trail
    // Where changes and reads of others' mailboxes are recorded; none: nowhere.
    const audit::AuditTrail* audit_trail = nullptr;
    // How the request was signed in (its session's key among it); none for a user named directly.
    http::SignedIn signed_in;
    // The signed-in browsers, whose other sessions a password change ends; none: no sessions.
    http::SessionStore* sessions = nullptr;
    // The second factors; none: nobody has one.
    http::AuthSecrets* secrets = nullptr;
    // Where the users' API tokens are kept, whatever the sign-in; none: no tokens.
    http::AuthSecrets* api_tokens = nullptr;
};

// The charset, time zone and formats of the request's messages, shown in the page's charset.
mail::MailLocale MailLocaleOf(const PageRequest& request);

// The charset of Corvane's files, which the forms' text is stored in.
mail::CharsetId FilesCharsetOf(const PageRequest& request);

}  // namespace pages
