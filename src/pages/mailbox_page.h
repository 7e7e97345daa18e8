// The mailbox settings page.
#pragma once

#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/page_request.h"

namespace pages {

std::string BuildMailboxPage(const PageRequest& request, http::Params& params);

}  // namespace pages
