// The choice of the page builder by the role of the user and the "model", "action" and "service"
// parameters, with the optional page fragments of the web root.
#pragma once

#include <string_view>

#include "http/params.h"
#include "http/template_engine.h"
#include "mail/message_download.h"
#include "pages/page_request.h"

namespace pages {

// Appends the generated HTML to output, or empties output for a download and returns the
// message file it prepared (none when the request was refused).
mail::PreparedDownload DispatchAction(const PageRequest& request, http::Params& params, http::Output& output,
                                      std::string_view web_root);

}  // namespace pages
