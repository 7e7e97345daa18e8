// Escaping of values that go into HTML and into URLs.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Replaces "&" by "&amp;" (first, so nothing is escaped twice), '"' by "&quot;", "'" by "&#39;",
// "<" by "&lt;" and ">" by "&gt;": the value then shows, and comes back from a form field, exactly
// as it stands. For values from outside (requests, files, mail), never for HTML the pages build.
std::string HtmlEscape(std::string_view value);
// The same, appended to out.
void AppendHtmlEscaped(std::string& out, std::string_view value);

// Percent-encodes every byte but the unreserved characters of a URL (letters, digits, "-._~"),
// so the result needs no HTML escaping inside an attribute.
std::string UrlEncode(std::string_view value);

}  // namespace text
