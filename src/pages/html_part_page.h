// A message's HTML part, viewed: a page of ours with a bar back to the message, the part itself in
// a sandboxed frame, served by the download under its inert policy.
#pragma once

#include <span>

#include "pages/routes.h"

namespace pages {

// The row: the action "exec" with "showpart", for the mailboxes the downloads open.
std::span<const Route> HtmlPartPageRoutes();

}  // namespace pages
