// A mailbox's messages one line each (from, subject, date, size, attachments), newest first, a
// page at a time; each line opens its message in the reader.
#pragma once

#include <span>
#include <vector>

#include "http/params.h"
#include "pages/audit_record.h"
#include "pages/html.h"
#include "pages/mailbox_access.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// Messages shown on one page of the list.
constexpr int kMessageListPageSize = 20;

// The page of the list that the "page" parameter names (1 for the first), kept within the pages
// there are. Access is the mailbox pages' rule. reads, when given, gets what the administrator
// read of another's mailbox.
Html BuildMessageList(const PageRequest& request, const http::Params& params,
                      std::vector<AuditNote>* reads = nullptr);
// The same for the mailbox access already checked.
Html BuildMessageList(const PageRequest& request, const http::Params& params, const MailboxAccess& access,
                      std::vector<AuditNote>* reads);

// The list's row: the mailbox pages' service "messages"; it changes nothing.
std::span<const Route> MessageListRoutes();

}  // namespace pages
