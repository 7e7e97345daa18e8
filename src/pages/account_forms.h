// The handlers of the password, new-user and new-alias forms: they check what the form sent,
// change Corvane's users or aliases, and give one result text for the page and, for a change, the
// audit trail's entry.
#pragma once

#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/save_outcome.h"

namespace pages {

// The second password field of the forms that set one, which must say what the first says.
inline constexpr std::string_view kPasswordAgainField = "accountpasswd2";
// What a password may be, said beside its field.
inline constexpr Markup kPasswordRules = "1 to 48 characters; letters, digits, blanks and punctuation.";

// Refused when an alias's real address is neither an address (name@domain) nor a mailbox of the
// user list; about the field "realaddress".
SaveOutcome AliasTargetRefusal(const PageRequest& request, std::string_view address);
// The checks of the fields "alias" and "realaddress" of the alias forms.
SaveOutcome AliasFieldsRefusal(const PageRequest& request, const http::Params& params);

// "accountpasswd" for the mailbox named (after the access rule).
SaveOutcome SavePasswordForm(const PageRequest& request, const http::Params& params,
                             std::string_view mailbox);
// "accountname", "fullname" and "accountpasswd".
SaveOutcome SaveNewUserForm(const PageRequest& request, const http::Params& params);
// "alias" and "realaddress"; through Corvane's command interface when it is up, whose reply is
// the result either way.
SaveOutcome SaveNewAliasForm(const PageRequest& request, const http::Params& params);

// The result texts alone, for the pages that do not show the form again.
Html HandleNewUserForm(const PageRequest& request, const http::Params& params);
Html HandleNewAliasForm(const PageRequest& request, const http::Params& params);

}  // namespace pages
