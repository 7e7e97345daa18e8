// The administrator's list of every mailbox of the user list, with its figures, its autoreply and
// forwarding, and links to its pages.
#pragma once

#include <span>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

constexpr int kMailboxesPerPage = 50;

// The users whose mailbox or full name holds the "search" parameter (all without one), sorted by
// the column "sort" names ("mailbox", "name", "messages", "size", "autoreply", "forwarding";
// mailbox name without one) in its "order", kMailboxesPerPage to a page.
Html BuildMailboxList(const PageRequest& request, const http::Params& params);

// The list's row: the administrator's action "users" (which once showed a small picker); it
// changes nothing.
std::span<const Route> MailboxListRoutes();

}  // namespace pages
