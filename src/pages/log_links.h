// The links to Corvane's logs that the installation has, by their names, and the page that
// lists them.
#pragma once

#include <span>
#include <string_view>

#include "http/params.h"

#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

struct NamedLog {
    std::string_view key;
    Markup name;
};
// The logs by their module keys, with the names the pages give them.
std::span<const NamedLog> NamedLogs();

// The module's log by its name in words ("SMTP relay client"), a key without one as it is.
Html LogNameOf(std::string_view key);

// A paragraph of links to the logs whose file exists, the shown one (current_key) not a link.
Html LogLinks(const PageRequest& request, std::string_view current_key);

// The administrator's page that lists the logs, with the log search and the message trace.
Html BuildLogsPage(const PageRequest& request, const http::Params& params);

// The logs page's row: the administrator's action "logs"; its search and trace change nothing.
std::span<const Route> LogsPageRoutes();

}  // namespace pages
