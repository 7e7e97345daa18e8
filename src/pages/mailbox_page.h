// The mailbox settings page.
#pragma once

#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

Html BuildMailboxPage(const PageRequest& request, http::Params& params);
// Whether the mailbox page changes something for these parameters: a save of a form, or the
// removal of the IMAP lock.
bool MailboxPageChangesSomething(const http::Params& params);

}  // namespace pages
