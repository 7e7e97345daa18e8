// Escaping of values that go into HTML and URLs.
#include "text/html.h"

namespace text {

void AppendHtmlEscaped(std::string& out, std::string_view value) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const char c = value[i];
        if (c != '"' && c != '<' && c != '>') continue;
        out.append(value.substr(start, i - start));
        out += c == '"' ? "&quot;" : c == '<' ? "&lt;" : "&gt;";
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

std::string HtmlEscapeFormValue(std::string_view value) {
    std::string out;
    out.reserve(value.size());
    for (const char c : value) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            default:
                out += c;
        }
    }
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
