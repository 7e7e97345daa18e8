// The hash functions the sign-in needs, SHA-1 (FIPS 180-4, for TOTP's HMAC as RFC 6238 fixes it)
// and SHA-256, as small functions of our own, so that both builds compute the same without a
// library that only one of them has.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace crypto {

using Sha1Digest = std::array<std::uint8_t, 20>;
using Sha256Digest = std::array<std::uint8_t, 32>;

Sha1Digest Sha1(std::string_view message);
Sha256Digest Sha256(std::string_view message);

// A digest as its bytes in a string.
template <std::size_t N>
std::string DigestBytes(const std::array<std::uint8_t, N>& digest) {
    return std::string(reinterpret_cast<const char*>(digest.data()), digest.size());
}

// Bytes as lower-case hexadecimal.
std::string ToHex(std::string_view bytes);

}  // namespace crypto
