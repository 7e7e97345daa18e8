// Cookies.
#include "http/cookies.h"

#include "text/text.h"

namespace http {

std::string CookieName(std::string_view name, bool over_tls) {
    return (over_tls ? "__Host-" : "") + std::string(name);
}

std::optional<std::string> CookieValue(const Request& request, std::string_view name) {
    for (const std::string& line : request.headers) {
        const auto split = text::SplitAt(line, ':');
        if (!split.found || !text::EqualsIgnoreCase(text::TrimView(split.before), "Cookie")) continue;
        std::string_view rest = split.after;
        while (!rest.empty()) {
            const std::size_t end = rest.find(';');
            const std::string_view pair = text::TrimView(rest.substr(0, end));
            rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
            const std::size_t equals = pair.find('=');
            if (equals == std::string_view::npos) continue;
            // Names are compared exactly: __Host- must not be matched by __host-.
            if (text::TrimView(pair.substr(0, equals)) != name) continue;
            std::string_view value = text::TrimView(pair.substr(equals + 1));
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            return std::string(value);
        }
    }
    return std::nullopt;
}

bool CookiesMention(const Request& request, std::string_view text) {
    for (const std::string& line : request.headers) {
        const auto split = text::SplitAt(line, ':');
        if (split.found && text::EqualsIgnoreCase(text::TrimView(split.before), "Cookie") &&
            split.after.find(text) != std::string_view::npos)
            return true;
    }
    return false;
}

std::string SetCookieLine(std::string_view name, std::string_view value, bool over_tls,
                          long long max_age_seconds) {
    std::string line = "Set-Cookie: " + std::string(name) + "=" + std::string(value) + "; Path=/";
    if (max_age_seconds >= 0) line += "; Max-Age=" + std::to_string(max_age_seconds);
    line += "; HttpOnly; SameSite=Strict";
    if (over_tls) line += "; Secure";
    return line;
}

}  // namespace http
