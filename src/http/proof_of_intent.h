// The rule for every request that changes something, whatever its method: refused when it names
// another site as its source; otherwise served only with a proof that the user meant it, which no
// page of another site can forge: the session's form token (the session's cookie is SameSite=
// Strict, so no other site makes a browser send it), a source of this site (Origin, Referer or
// Sec-Fetch-Site), or the X-Requested-With header of a script, which another site's page cannot
// send without a preflight that this server never grants.
#pragma once

#include <string_view>

#include "http/page_source.h"
#include "http/request.h"

namespace http {

// The hidden field that every form of a session carries.
inline constexpr std::string_view kFormTokenName = "formtoken";

ChangeVerdict JudgeIntent(const Request& request);

}  // namespace http
