// Time-based one-time passwords after RFC 6238 as authenticator apps make them: HMAC-SHA-1,
// 30-second steps counted from the Unix epoch, 6 digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace crypto {

inline constexpr int kTotpStepSeconds = 30;
inline constexpr int kTotpDigits = 6;

// The step a Unix time falls in.
std::uint64_t TotpStep(std::int64_t unix_seconds);

// The code of one step (HOTP of RFC 4226 with the step as its counter), with digits digits.
std::string TotpCode(std::string_view secret, std::uint64_t step, int digits = kTotpDigits);

// The step whose code is code, among the step of unix_seconds and drift steps on either side;
// nothing when none matches. Every candidate is computed and compared in constant time.
std::optional<std::uint64_t> MatchTotp(std::string_view secret, std::string_view code,
                                       std::int64_t unix_seconds, int drift = 1);

}  // namespace crypto
