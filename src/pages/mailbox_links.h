// The links between one mailbox's pages: its settings, its message list, its reader and its forms,
// and the links back from them.
#pragma once

#include <string_view>

#include "pages/html.h"
#include "pages/page_frame.h"
#include "pages/page_request.h"

namespace pages {

// A paragraph of links to the mailbox's pages, the one whose "service" is current marked; the
// postmaster's own mailbox has no password link, since its password is not changed here. Empty
// but for the administrator: an owner's menu holds these links, and without a login those pages
// ask for the mailbox password, which no link may carry.
Html MailboxLinks(const PageRequest& request, std::string_view mailbox,
                  std::string_view current_service = {});

// Whether the mailbox is the postmaster's, whose password the password form refuses to change.
bool IsPostmasterMailbox(const PageRequest& request, std::string_view mailbox);

// Whether the request's user is the mailbox's owner.
bool IsOwnerOf(const PageRequest& request, std::string_view mailbox);

// Where a page of the mailbox leads back to: the administrator's mailbox list, or the owner's
// mailbox page (its settings page itself leads nowhere).
BackLink MailboxBackLink(const PageRequest& request, std::string_view mailbox);

// The address of one of the mailbox's pages, its "service" given or none; for an owner without
// the account, which their own pages need not name.
std::string MailboxPageAddress(const PageRequest& request, std::string_view mailbox,
                               std::string_view service = {});

}  // namespace pages
