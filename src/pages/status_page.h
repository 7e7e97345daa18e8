// The administrator's status and tools page, one section per recognised parameter, and the
// user picker.
#pragma once

#include <string>

#include "http/params.h"
#include "pages/page_request.h"

namespace pages {

std::string BuildStatusPage(const PageRequest& request, const http::Params& params);
std::string BuildUserList(const PageRequest& request);

}  // namespace pages
