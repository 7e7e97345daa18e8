// The links to Corvane's logs that the installation has, by their names, and the page that
// lists them.
#pragma once

#include <string_view>

#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// A paragraph of links to the logs whose file exists, the shown one (current_key) not a link.
Html LogLinks(const PageRequest& request, std::string_view current_key);

// The administrator's page that lists the logs.
Html BuildLogsPage(const PageRequest& request);

}  // namespace pages
