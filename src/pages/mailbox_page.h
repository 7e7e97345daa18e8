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

// What the API's rows share with the page: the access rule of the settings, and the saves of the
// autoreply (areply, active, arStart, arEnd, exceptions) and of the forwarding (fwd, deletemsg).
MailboxAccess SettingsMailbox(const PageRequest& request, const http::Params& params);
ActOutcome SaveAutoreplyAct(const RouteCall& call);
ActOutcome SaveForwardAct(const RouteCall& call);

// The page's rows: the action "mailbox" with each service of the page, a save first where it has one.
std::span<const Route> MailboxPageRoutes();

}  // namespace pages
