// Constant-time comparison.
#include "crypto/constant_time.h"

namespace crypto {

bool ConstantTimeEquals(std::string_view a, std::string_view b) {
    // Every byte of the longer is looked at, whatever the shorter holds.
    const std::size_t length = a.size() > b.size() ? a.size() : b.size();
    unsigned difference = a.size() == b.size() ? 0u : 1u;
    for (std::size_t i = 0; i < length; ++i) {
        const auto x = static_cast<unsigned char>(i < a.size() ? a[i] : 0);
        const auto y = static_cast<unsigned char>(i < b.size() ? b[i] : 0);
        difference |= static_cast<unsigned>(x ^ y);
    }
    // Read through a volatile, so the compiler cannot end the loop at the first difference.
    volatile unsigned result = difference;
    return result == 0;
}

}  // namespace crypto
