// Base64 decoding as mail and HTTP Basic credentials need it: lenient about what is not Base64.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Every character outside the standard alphabet (blanks, line ends, "=") is skipped; each four
// alphabet characters give three bytes; three leftover characters give two bytes, two give one,
// and a single leftover character is dropped.
std::string DecodeBase64(std::string_view encoded);

}  // namespace text
