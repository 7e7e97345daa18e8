// TOTP.
#include "crypto/totp.h"

#include "crypto/constant_time.h"
#include "crypto/hmac.h"

namespace crypto {

std::uint64_t TotpStep(std::int64_t unix_seconds) {
    return unix_seconds < 0 ? 0 : static_cast<std::uint64_t>(unix_seconds) / kTotpStepSeconds;
}

std::string TotpCode(std::string_view secret, std::uint64_t step, int digits) {
    char counter[8];
    for (int i = 0; i < 8; ++i)
        counter[7 - i] = static_cast<char>((step >> (8 * i)) & 0xFF);
    const Sha1Digest mac = HmacSha1(secret, std::string_view(counter, 8));
    // The dynamic truncation of RFC 4226, section 5.3.
    const int offset = mac[19] & 0x0F;
    const std::uint32_t binary = (std::uint32_t{mac[offset]} & 0x7F) << 24 |
                                 std::uint32_t{mac[offset + 1]} << 16 | std::uint32_t{mac[offset + 2]} << 8 |
                                 std::uint32_t{mac[offset + 3]};
    std::uint32_t modulus = 1;
    for (int i = 0; i < digits; ++i)
        modulus *= 10;
    std::string code = std::to_string(binary % modulus);
    return std::string(static_cast<std::size_t>(digits) - code.size(), '0') + code;
}

std::optional<std::uint64_t> MatchTotp(std::string_view secret, std::string_view code,
                                       std::int64_t unix_seconds, int drift) {
    const std::uint64_t now = TotpStep(unix_seconds);
    std::optional<std::uint64_t> matched;
    for (int offset = -drift; offset <= drift; ++offset) {
        if (offset < 0 && now < static_cast<std::uint64_t>(-offset)) continue;
        const std::uint64_t step = now + static_cast<std::uint64_t>(static_cast<std::int64_t>(offset));
        if (ConstantTimeEquals(TotpCode(secret, step), code) && !matched) matched = step;
    }
    return matched;
}

}  // namespace crypto
