// HMAC (RFC 2104) over the two hash functions: TOTP's HMAC-SHA-1 and the signature of the device
// cookie, HMAC-SHA-256.
#pragma once

#include <string_view>

#include "crypto/digest.h"

namespace crypto {

Sha1Digest HmacSha1(std::string_view key, std::string_view message);
Sha256Digest HmacSha256(std::string_view key, std::string_view message);

}  // namespace crypto
