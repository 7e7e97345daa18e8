// The program's own configuration file http.ini: every key of section Defaults with its default.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "corvane/log_files.h"
#include "http/login_throttle.h"
#include "http/request_limits.h"
#include "http/sessions.h"
#include "platform/files.h"

namespace host {

struct HttpIni {
    int BindPort = 0;  // 0 leaves the Port field at "80"
    std::string BindIP = "127.0.0.1";
    int LogCut = corvane::kDefaultLogCut;
    std::optional<std::string> WebRoot;  // absent: the program folder followed by "web"
    std::string CorvDir = "\\corvane\\";
    std::string Autostart = "0";
    std::string ModulePauseControl = "0";
    std::string PageCharset;  // empty: pages in the system's charset; "UTF-8": in UTF-8
    http::RequestLimits Limits;
    // The audit trail's file, relative to http.ini's folder unless absolute; empty: no trail.
    std::string AuditLogFile = "audit.log";
    // LoginFailuresAllowed, LoginFailureWindow (seconds), LoginFailuresPerAddress
    http::LoginThrottleSettings LoginThrottle;
    std::string AuthLogFile;  // empty: failed logins go to the session list only
    // Both log lists also in daily files named after this one, relative to http.ini's folder
    // unless absolute; empty: no files. RequestLogDays: how many days' files are kept.
    std::string RequestLogFile;
    int RequestLogDays = 14;
    // HTTPS: a second listener on TLSPort (0: none) with the certificate and key of the PEM files,
    // or on Windows the machine store's certificate of that thumbprint.
    int TLSPort = 0;
    std::string TLSCertificate;
    std::string TLSKey;
    std::string TLSCertificateThumbprint;
    std::string RedirectToTLS = "0";  // "1": plain requests are redirected to TLSPort
    // The sign-in: "page" (sessions, the default) or "basic" (the browser's login box).
    std::string SignIn = "page";
    http::SessionSettings Sessions;      // SessionIdleTimeout, SessionLifetime (minutes)
    bool BasicChangesNeedHeader = true;  // "0": Basic credentials change without X-Requested-With
    std::string RequireSecondFactor;     // user names, or "administrator", separated by commas
    std::string AuthSecretsFile = "auth-secrets.ini";  // relative to http.ini's folder unless absolute
    // /metrics: served to a scraper that sends this as its bearer token (empty: to none but the
    // administrator), and the seconds a scrape's figures of Corvane are kept for the next.
    std::string MetricsToken;
    int MetricsCacheSeconds = 5;
    platform::Files::DriveMap Drives;  // DriveC and so on; used on POSIX only
};

// Parses the text of http.ini as Windows reads profile files: sections and keys without regard to
// case, the first occurrence wins, values trimmed and freed of one pair of enclosing quotes.
HttpIni ParseHttpIni(std::string_view contents);

}  // namespace host
