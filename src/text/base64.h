// Base64 decoding as mail and HTTP Basic credentials need it: lenient about what is not Base64.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace text {

// Every character outside the standard alphabet (blanks, line ends, "=") is skipped; each four
// alphabet characters give three bytes; three leftover characters give two bytes, two give one,
// and a single leftover character is dropped.
std::string DecodeBase64(std::string_view encoded);

// The same over text that comes in pieces (the lines of a body), without joining them first.
class Base64Decoder {
public:
    void Append(std::string_view piece, std::string& out);
    // Writes what the leftover characters give.
    void Finish(std::string& out);

private:
    std::uint32_t group_ = 0;
    int count_ = 0;
};

}  // namespace text
