// Escaping of values that go into HTML.
#pragma once

#include <string>
#include <string_view>

namespace text {

// Replaces every double quote by "&quot;", every "<" by "&lt;" and every ">" by "&gt;";
// ampersands stay as they are.
std::string HtmlEscape(std::string_view value);

}  // namespace text
