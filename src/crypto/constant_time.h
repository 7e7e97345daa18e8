// Comparison of secrets (form tokens, signatures, codes) in a time that does not depend on where
// they first differ, so the time of an answer tells nothing of how close a guess came.
#pragma once

#include <string_view>

namespace crypto {

// Whether a and b hold the same bytes; the time depends on their lengths only.
bool ConstantTimeEquals(std::string_view a, std::string_view b);

}  // namespace crypto
