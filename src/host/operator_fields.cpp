// The rules of the operator window's fields.
#include "host/operator_fields.h"

#include "text/text.h"

namespace host {

bool IsPortKeyAccepted(char key) {
    return (key >= '0' && key <= '9') || key == '\b';
}

std::string PortDigits(std::string_view text) {
    std::string digits;
    for (const char c : text) {
        if (c >= '0' && c <= '9') digits += c;
    }
    return digits;
}

std::string PortTextOnExit(std::string_view text) {
    return text::TrimView(text).empty() ? std::string("80") : std::string(text);
}

int PortNumberOf(std::string_view text) {
    return text::ParseInt32(text).value_or(80);
}

bool IsDottedIPv4(std::string_view text) {
    int parts = 0;
    std::size_t start = 0;
    for (;;) {
        const auto dot = text.find('.', start);
        const std::string_view part =
            text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        if (part.empty() || part.size() > 3) return false;
        int value = 0;
        for (const char c : part) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value > 255) return false;
        ++parts;
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return parts == 4;
}

std::optional<std::string> ListenAddressOf(std::string_view bind_ip) {
    if (bind_ip.empty()) return "0.0.0.0";
    if (text::EqualsIgnoreCase(bind_ip, "localhost")) return "127.0.0.1";
    if (IsDottedIPv4(bind_ip)) return std::string(bind_ip);
    return std::nullopt;
}

}  // namespace host
