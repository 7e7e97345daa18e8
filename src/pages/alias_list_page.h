// The administrator's list of Corvane's aliases, read from the alias file.
#pragma once

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// The aliases whose name or address holds the "search" parameter (all without one), sorted by
// alias without regard to letter case.
Html BuildAliasList(const PageRequest& request, const http::Params& params);

}  // namespace pages
