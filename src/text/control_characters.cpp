// Control characters in values from outside.
#include "text/control_characters.h"

#include <algorithm>

namespace text {

bool HoldsControlCharacter(std::string_view s, bool keeps_line_breaks) {
    return std::any_of(s.begin(), s.end(), [keeps_line_breaks](char c) {
        return IsControlCharacter(c) && !(keeps_line_breaks && (c == '\r' || c == '\n'));
    });
}

std::string ShowControlCharacters(std::string_view s) {
    if (std::none_of(s.begin(), s.end(), IsControlCharacter)) return std::string(s);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(s.size() + 8);
    for (const char c : s) {
        if (!IsControlCharacter(c)) {
            shown += c;
            continue;
        }
        const auto code = static_cast<unsigned char>(c);
        shown += '%';
        shown += kHex[code >> 4];
        shown += kHex[code & 0x0F];
    }
    return shown;
}

}  // namespace text
