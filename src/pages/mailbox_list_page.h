// The administrator's list of every mailbox of the user list, with its figures, its autoreply and
// forwarding, and links to its pages.
#pragma once

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// The users whose mailbox or full name holds the "search" parameter (all without one), sorted by
// mailbox name.
Html BuildMailboxList(const PageRequest& request, const http::Params& params);

}  // namespace pages
