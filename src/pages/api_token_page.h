// The user's API tokens on a settings page of their own: made (the token shown once) and revoked.
// A token is always its signed-in user's own; only its hash is kept, in the secrets file.
#pragma once

#include <span>

#include "pages/routes.h"

namespace pages {

// The action "mailbox" with the service "apitokens": the list, and "make" or "revoke" with it.
std::span<const Route> ApiTokenRoutes();

}  // namespace pages
