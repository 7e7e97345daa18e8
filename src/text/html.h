// Escaping of values that go into HTML and into URLs.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Replaces every double quote by "&quot;", every "<" by "&lt;" and every ">" by "&gt;";
// ampersands stay as they are.
std::string HtmlEscape(std::string_view value);
// The same, appended to out.
void AppendHtmlEscaped(std::string& out, std::string_view value);

// For the value of a form field that is sent back: the ampersand and the single quote are
// escaped too, so the text comes back from the browser exactly as it stands.
std::string HtmlEscapeFormValue(std::string_view value);

// Percent-encodes every byte but the unreserved characters of a URL (letters, digits, "-._~").
std::string UrlEncode(std::string_view value);

}  // namespace text
