// The administrator's list of every mailbox of the user list, with its figures, its autoreply and
// forwarding, and links to its pages.
#pragma once

#include <span>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The users whose mailbox or full name holds the "search" parameter (all without one), sorted by
// mailbox name.
Html BuildMailboxList(const PageRequest& request, const http::Params& params);

// The list's row: the administrator's action "users" (which once showed a small picker); it
// changes nothing.
std::span<const Route> MailboxListRoutes();

}  // namespace pages
