// Device cookies.
#include "http/device_cookie.h"

#include "crypto/constant_time.h"
#include "crypto/hmac.h"
#include "http/sessions.h"
#include "text/text.h"

namespace http {
namespace {

constexpr std::size_t kIdBytes = 16;

std::string Signature(std::string_view key, std::string_view user, std::string_view id) {
    return crypto::ToHex(crypto::DigestBytes(
        crypto::HmacSha256(key, "device\n" + text::ToUpper(user) + "\n" + std::string(id))));
}

}  // namespace

std::string DeviceCookieName(std::string_view key, std::string_view user) {
    const std::string mac =
        crypto::ToHex(crypto::DigestBytes(crypto::HmacSha256(key, "name\n" + text::ToUpper(user))));
    return std::string(kDeviceCookiePrefix) + mac.substr(0, 16);
}

std::string NewDeviceCookieValue(std::string_view key, std::string_view user) {
    const std::string id = RandomHex(kIdBytes);
    return id + "." + Signature(key, user, id);
}

std::optional<std::string> VerifiedDeviceId(std::string_view key, std::string_view user,
                                            std::string_view value) {
    const std::size_t dot = value.find('.');
    if (key.empty() || dot != kIdBytes * 2) return std::nullopt;
    const std::string_view id = value.substr(0, dot);
    if (!crypto::ConstantTimeEquals(Signature(key, user, id), value.substr(dot + 1))) return std::nullopt;
    return std::string(id);
}

}  // namespace http
