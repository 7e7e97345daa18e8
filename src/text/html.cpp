// Escaping of values that go into HTML and URLs.
#include "text/html.h"

#include <array>

namespace text {

namespace {

// The entity of each byte that needs one; empty for every other byte.
constexpr std::array<std::string_view, 256> kEntities = [] {
    std::array<std::string_view, 256> entities{};
    entities['&'] = "&amp;";
    entities['"'] = "&quot;";
    entities['\''] = "&#39;";
    entities['<'] = "&lt;";
    entities['>'] = "&gt;";
    return entities;
}();

}  // namespace

void AppendHtmlEscaped(std::string& out, std::string_view value) {
    // Message bodies pass through here: runs without a special byte are appended whole.
    std::size_t start = 0;
    for (std::size_t i = 0; i < value.size(); ++i) {
        const std::string_view entity = kEntities[static_cast<unsigned char>(value[i])];
        if (entity.empty()) continue;
        out.append(value.data() + start, i - start);
        out.append(entity);
        start = i + 1;
    }
    out.append(value.data() + start, value.size() - start);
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
