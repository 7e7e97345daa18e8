// The mailbox settings page, with its saves of the autoreply, the forwarding and the password and
// the removal of a left-over IMAP lock.
#pragma once

#include <span>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The page as the mailbox's files are, without a save.
Html BuildMailboxPage(const PageRequest& request, const http::Params& params);

// The page's rows: the action "mailbox" with each service of the page, a save first where it has one.
std::span<const Route> MailboxPageRoutes();

}  // namespace pages
