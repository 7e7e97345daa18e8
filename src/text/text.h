// Small text helpers shared by every subsystem: trimming, ASCII case, cutting, lines and numbers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace text {

// Blanks are every character with a code up to 32 (space and the control characters), as the
// system's files and requests treat them.
constexpr bool IsBlank(char c) {
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view TrimView(std::string_view s);
std::string_view TrimLeftView(std::string_view s);
std::string_view TrimRightView(std::string_view s);
inline std::string Trim(std::string_view s) {
    return std::string(TrimView(s));
}

char ToUpperAscii(char c);
std::string ToUpper(std::string_view s);
bool EqualsIgnoreCase(std::string_view a, std::string_view b);
bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix);
// Position of the first occurrence of needle in s without regard to ASCII case, or npos.
std::size_t FindIgnoreCase(std::string_view s, std::string_view needle, std::size_t from = 0);

// A value held in a text of a fixed greatest length is cut, not refused.
inline std::string CutTo(std::string_view s, std::size_t max_length) {
    return std::string(s.substr(0, max_length));
}

// The text before the first separator and the text after it; without a separator, all of s and "".
struct SplitPair {
    std::string_view before;
    std::string_view after;
    bool found = false;
};
SplitPair SplitAt(std::string_view s, char separator);

// Lines separated by CR LF, a lone LF or a lone CR; no empty last line for a trailing line end.
std::vector<std::string> SplitLines(std::string_view s);
// The same lines appended to out, each followed by CR LF.
void AppendCrLfLines(std::string& out, std::string_view s);

// A decimal integer with optional blanks before it and an optional sign, nothing after it, that
// fits in 32 bits; anything else is not a number.
std::optional<std::int32_t> ParseInt32(std::string_view s);

// Replaces every occurrence of from (compared without regard to ASCII case when asked) by to.
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to,
                       bool ignore_case = false);

}  // namespace text
