// Form tokens in forms.
#include "http/form_tokens.h"

#include <cctype>
#include <optional>

#include "http/proof_of_intent.h"
#include "text/html.h"
#include "text/text.h"

namespace http {
namespace {

// Where the tag that opens at start ends (after its ">"), quotes taken into account; npos when
// it never does.
std::size_t TagEnd(std::string_view html, std::size_t start) {
    char quote = 0;
    for (std::size_t i = start; i < html.size(); ++i) {
        const char c = html[i];
        if (quote != 0) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            return i + 1;
        }
    }
    return std::string_view::npos;
}

// The value of the tag's action attribute; nothing when it has none.
std::optional<std::string> ActionOf(std::string_view tag) {
    for (std::size_t at = text::FindIgnoreCase(tag, "action"); at != std::string_view::npos;
         at = text::FindIgnoreCase(tag, "action", at + 1)) {
        // A whole attribute name: after a blank, before "=" (blanks allowed).
        if (at == 0 || !std::isspace(static_cast<unsigned char>(tag[at - 1]))) continue;
        std::size_t i = at + 6;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i >= tag.size() || tag[i] != '=') continue;
        ++i;
        while (i < tag.size() && std::isspace(static_cast<unsigned char>(tag[i])))
            ++i;
        if (i < tag.size() && (tag[i] == '"' || tag[i] == '\'')) {
            const std::size_t close = tag.find(tag[i], i + 1);
            return std::string(tag.substr(i + 1, close == std::string_view::npos ? tag.npos : close - i - 1));
        }
        std::size_t end = i;
        while (end < tag.size() && !std::isspace(static_cast<unsigned char>(tag[end])) && tag[end] != '>')
            ++end;
        return std::string(tag.substr(i, end - i));
    }
    return std::nullopt;
}

// A path of this server: relative, or from its root, never with a scheme or "//" (another host).
bool IsOwnAddress(std::string_view action) {
    const std::string_view trimmed = text::TrimView(action);
    if (trimmed.starts_with("//") || trimmed.starts_with("\\\\") || trimmed.starts_with("/\\") ||
        trimmed.starts_with("\\/"))
        return false;
    const std::size_t colon = trimmed.find(':');
    return colon == std::string_view::npos || trimmed.find_first_of("/?#") < colon;
}

}  // namespace

std::string WithFormTokens(std::string_view html, std::string_view token) {
    if (token.empty()) return std::string(html);
    const std::string field = "<input type=\"hidden\" name=\"" + std::string(kFormTokenName) + "\" value=\"" +
                              text::HtmlEscape(token) + "\">";
    std::string out;
    out.reserve(html.size() + 256);
    std::size_t copied = 0;
    for (std::size_t at = text::FindIgnoreCase(html, "<form"); at != std::string_view::npos;
         at = text::FindIgnoreCase(html, "<form", at + 1)) {
        // "<form" followed by a blank, "/" or ">": not "<formula>".
        const std::size_t after = at + 5;
        if (after >= html.size() || !(std::isspace(static_cast<unsigned char>(html[after])) ||
                                      html[after] == '>' || html[after] == '/'))
            continue;
        const std::size_t end = TagEnd(html, at);
        if (end == std::string_view::npos) break;
        const auto action = ActionOf(html.substr(at, end - at));
        if (action && !IsOwnAddress(*action)) continue;
        out.append(html.substr(copied, end - copied)).append(field);
        copied = end;
        at = end - 1;
    }
    out.append(html.substr(copied));
    return out;
}

}  // namespace http
