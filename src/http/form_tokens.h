// The session's form token in every form the server sends, added by the template engine to the
// whole page (the template's head and tail, the fragments and the generated HTML alike), so that
// no page or fragment can forget it.
#pragma once

#include <string>
#include <string_view>

namespace http {

// The html with a hidden field of the token right after the opening tag of each form that is
// sent to this server: one without an action, or with a path of its own. A form sent elsewhere
// (a template's link to another site) never gets the token.
std::string WithFormTokens(std::string_view html, std::string_view token);

}  // namespace http
