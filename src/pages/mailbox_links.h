// The links between one mailbox's pages: its settings, its message list, its reader and its forms.
#pragma once

#include <string_view>

#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// A paragraph of links to the mailbox's pages; the postmaster's own mailbox has no password link,
// since its password is not changed here. Empty when nobody is logged in: those pages ask for the
// mailbox password, which no link may carry.
Html MailboxLinks(const PageRequest& request, std::string_view mailbox);

// Whether the mailbox is the postmaster's, whose password the password form refuses to change.
bool IsPostmasterMailbox(const PageRequest& request, std::string_view mailbox);

}  // namespace pages
