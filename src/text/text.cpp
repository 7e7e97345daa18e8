// Small text helpers shared by every subsystem.
#include "text/text.h"

#include <charconv>
#include <cstring>

namespace text {

std::string_view TrimLeftView(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i]))
        ++i;
    return s.substr(i);
}

std::string_view TrimRightView(std::string_view s) {
    std::size_t n = s.size();
    while (n > 0 && IsBlank(s[n - 1]))
        --n;
    return s.substr(0, n);
}

std::string_view TrimView(std::string_view s) {
    return TrimRightView(TrimLeftView(s));
}

char ToUpperAscii(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

std::string ToUpper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = ToUpperAscii(c);
    return out;
}

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
    }
    return true;
}

bool StartsWithIgnoreCase(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && EqualsIgnoreCase(s.substr(0, prefix.size()), prefix);
}

std::size_t FindIgnoreCase(std::string_view s, std::string_view needle, std::size_t from) {
    if (needle.empty()) return from <= s.size() ? from : std::string_view::npos;
    for (std::size_t i = from; i + needle.size() <= s.size(); ++i) {
        if (EqualsIgnoreCase(s.substr(i, needle.size()), needle)) return i;
    }
    return std::string_view::npos;
}

SplitPair SplitAt(std::string_view s, char separator) {
    const std::size_t pos = s.find(separator);
    if (pos == std::string_view::npos) return {s, {}, false};
    return {s.substr(0, pos), s.substr(pos + 1), true};
}

std::vector<std::string> SplitLines(std::string_view s) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\r' && s[i] != '\n') continue;
        lines.emplace_back(s.substr(start, i - start));
        if (s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < s.size()) lines.emplace_back(s.substr(start));
    return lines;
}

void AppendCrLfLines(std::string& out, std::string_view s) {
    // A whole page passes through here, its lines mostly ended by CR LF already: such lines are
    // copied in one run, and only a lone CR or LF breaks it.
    const char* const data = s.data();
    const std::size_t size = s.size();
    const auto offset = [data](const void* found) {
        return static_cast<std::size_t>(static_cast<const char*>(found) - data);
    };
    std::size_t run = 0;  // where the text not yet copied starts
    std::size_t at = 0;   // where the next line starts
    bool last_line_ended = true;
    const void* lf_found = nullptr;
    std::size_t lf = 0;  // the first LF from at on, or size; searched again only once passed
    bool lf_searched = false;
    while (at < size) {
        if (!lf_searched || lf < at) {
            lf_found = std::memchr(data + at, '\n', size - at);
            lf = lf_found ? offset(lf_found) : size;
            lf_searched = true;
        }
        const void* cr_found = std::memchr(data + at, '\r', lf - at);
        if (cr_found == nullptr && lf_found == nullptr) {
            last_line_ended = false;
            break;
        }
        const std::size_t cr = cr_found ? offset(cr_found) : lf;
        if (lf_found && cr + 1 == lf) {
            at = lf + 1;  // CR LF already
            continue;
        }
        // The lone CR or LF at cr becomes CR LF.
        out.append(data + run, cr - run).append("\r\n");
        run = at = cr + 1;
    }
    out.append(data + run, size - run);
    if (!last_line_ended) out.append("\r\n");
}

std::optional<std::int32_t> ParseInt32(std::string_view s) {
    s = TrimLeftView(s);
    if (!s.empty() && s.front() == '+') s.remove_prefix(1);
    std::int32_t value = 0;
    const auto [end, error] = std::from_chars(s.data(), s.data() + s.size(), value);
    if (error != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return value;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to, bool ignore_case) {
    if (from.empty()) return std::string(s);
    std::string out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t hit = ignore_case ? FindIgnoreCase(s, from, pos) : s.find(from, pos);
        if (hit == std::string_view::npos) break;
        out.append(s.substr(pos, hit - pos)).append(to);
        pos = hit + from.size();
    }
    out.append(s.substr(pos));
    return out;
}

}  // namespace text
