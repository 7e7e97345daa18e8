// Escaping of values that go into HTML and URLs.
#include "text/html.h"

namespace text {

void AppendHtmlEscaped(std::string& out, std::string_view value) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        std::string_view entity;
        switch (value[i]) {
            case '&':
                entity = "&amp;";
                break;
            case '"':
                entity = "&quot;";
                break;
            case '\'':
                entity = "&#39;";
                break;
            case '<':
                entity = "&lt;";
                break;
            case '>':
                entity = "&gt;";
                break;
            default:
                continue;
        }
        out.append(value.substr(start, i - start));
        out.append(entity);
        start = i + 1;
    }
    out.append(value.substr(start));
}

std::string HtmlEscape(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    AppendHtmlEscaped(out, value);
    return out;
}

std::string UrlEncode(std::string_view value) {
    constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
            c == '.' || c == '_' || c == '~') {
            out += c;
        } else {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0F];
        }
    }
    return out;
}

}  // namespace text
