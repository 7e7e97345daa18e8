// A mailbox's messages one line each (from, subject, date, size, attachments), newest first, a
// page at a time; each line opens its message in the reader.
#pragma once

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// Messages shown on one page of the list.
constexpr int kMessageListPageSize = 20;

// The page of the list that the "page" parameter names (1 for the first), kept within the pages
// there are. Access is the mailbox pages' rule.
Html BuildMessageList(const PageRequest& request, const http::Params& params);

}  // namespace pages
