// Device cookies (OWASP's defence of logins against lock-outs turned against users): a browser
// that signed in as a user once carries a cookie that says so, signed with the server's key, so
// that locking that user's name out for everybody else leaves this browser in. One cookie per
// user, named after the user without naming them, so a shared browser keeps one for each.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace http {

inline constexpr std::string_view kDeviceCookiePrefix = "corvane_device_";
inline constexpr long long kDeviceCookieSeconds = 400LL * 24 * 3600;

// "corvane_device_" and 16 hexadecimal digits that the key derives from the upper-cased name.
std::string DeviceCookieName(std::string_view key, std::string_view user);

// A new device's cookie value for user: a random id and its signature, HMAC-SHA-256 of the
// upper-cased name and the id.
std::string NewDeviceCookieValue(std::string_view key, std::string_view user);

// The device's id when value is a cookie the key signed for user; the signature is compared in
// constant time.
std::optional<std::string> VerifiedDeviceId(std::string_view key, std::string_view user,
                                            std::string_view value);

}  // namespace http
