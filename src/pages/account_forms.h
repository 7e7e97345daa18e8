// The handlers of the password, new-user and new-alias forms: they check what the form sent,
// change Corvane's users or aliases, and give one result text for the page.
#pragma once

#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// "accountpasswd" for the mailbox named (after the access rule).
Html HandlePasswordForm(const PageRequest& request, const http::Params& params, std::string_view mailbox);
// "accountname", "fullname" and "accountpasswd".
Html HandleNewUserForm(const PageRequest& request, const http::Params& params);
// "alias" and "realaddress"; through Corvane's command interface when it is up.
Html HandleNewAliasForm(const PageRequest& request, const http::Params& params);

}  // namespace pages
