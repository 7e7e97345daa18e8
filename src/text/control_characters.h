// Control characters in values from outside: refused where a line-based file would store them, and
// shown as %XX where a log line would carry them, so no value can start a line of its own.
#pragma once

#include <string>
#include <string_view>

namespace text {

// A code below 0x20, or 0x7F.
constexpr bool IsControlCharacter(char c) {
    const auto code = static_cast<unsigned char>(c);
    return code < 0x20 || code == 0x7F;
}

// Whether s holds a control character; CR and LF count as none for a text that keeps its line
// breaks (a reply text, a list of one address per line).
bool HoldsControlCharacter(std::string_view s, bool keeps_line_breaks = false);

// s with every control character written as "%" and two upper-case hexadecimal digits.
std::string ShowControlCharacters(std::string_view s);

}  // namespace text
