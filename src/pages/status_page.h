// The administrator's status and tools page, one section per recognised parameter.
#pragma once

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

Html BuildStatusPage(const PageRequest& request, const http::Params& params);
// Whether the status page changes something for these parameters: a server control, a poll, a
// pause or unpause, a new user or a new alias.
bool StatusPageChangesSomething(const http::Params& params);

}  // namespace pages
