// The administrator's list of Corvane's aliases, read from the alias file.
#pragma once

#include <span>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The aliases whose name or address holds the "search" parameter (all without one), sorted by
// alias without regard to letter case.
Html BuildAliasList(const PageRequest& request, const http::Params& params);

// The list's row: the administrator's action "aliases"; it changes nothing.
std::span<const Route> AliasListRoutes();

}  // namespace pages
