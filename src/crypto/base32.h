// Base32 (RFC 4648, section 6) as authenticator apps take a TOTP secret: upper-case letters and
// the digits 2 to 7, without padding.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace crypto {

std::string EncodeBase32(std::string_view bytes);

// Letters of either case; blanks, hyphens and trailing "=" are ignored, as people copy the text
// in groups. Nothing for any other character, or for leftover bits that are not zero.
std::optional<std::string> DecodeBase32(std::string_view text);

}  // namespace crypto
