// The new-user and new-alias pages after Create: the web root's form again, filled with what was
// typed and the refusal beside its field, or the result above the form, empty for the next one.
#pragma once

#include <span>

#include "pages/routes.h"

namespace pages {

// The forms' rows: the models "newuser" and "newalias" with "save", whatever action they name.
std::span<const Route> AccountFormRoutes();

// The forms' acts, which the API's rows share: a new user (accountname, fullname, accountpasswd)
// and a new alias (alias, realaddress).
ActOutcome NewUserAct(const RouteCall& call);
ActOutcome NewAliasAct(const RouteCall& call);

}  // namespace pages
