// The cookies of sign-in: the session's, the device's and their Set-Cookie lines. Over HTTPS a
// cookie is Secure and its name has the __Host- prefix, so a browser sends it over HTTPS alone and
// takes it from this host alone (no sibling host or plain-HTTP answer can set one of that name);
// each listener reads only the names of its own kind.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "http/request.h"

namespace http {

inline constexpr std::string_view kSessionCookie = "corvane_session";

// The cookie's name as the listener of the request uses it.
std::string CookieName(std::string_view name, bool over_tls);

// The value of the request's first cookie of that exact name (Cookie header lines of RFC 6265).
std::optional<std::string> CookieValue(const Request& request, std::string_view name);
// Whether a Cookie header line holds that text at all: a quick look before dearer work.
bool CookiesMention(const Request& request, std::string_view text);

// "Set-Cookie: ..." for a cookie no page's script may read and no other site's request carries:
// HttpOnly, SameSite=Strict, Path=/, Secure over HTTPS; max_age_seconds 0 removes it, a negative
// one makes it last as long as the browser runs.
std::string SetCookieLine(std::string_view name, std::string_view value, bool over_tls,
                          long long max_age_seconds);

}  // namespace http
