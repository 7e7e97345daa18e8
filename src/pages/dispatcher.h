// The choice of the page builder by the role of the user and the "model", "action" and "service"
// parameters, with the optional page fragments of the web root.
#pragma once

#include <string_view>
#include <variant>

#include "http/params.h"
#include "http/template_engine.h"
#include "pages/message_download.h"
#include "pages/page_request.h"

namespace pages {

// What the dispatcher decided: a page for the template, or a download.
using DispatchedAction = std::variant<http::GeneratedPage, Download>;

// The page for the request, or the download it asks for with the message file the access rule
// found. The dispatcher may append lines to params (the status page's default sections).
DispatchedAction DispatchAction(const PageRequest& request, http::Params& params, std::string_view web_root);

// Whether the page that answers these parameters changes something, as that page declares it.
bool ChangesSomething(const PageRequest& request, const http::Params& params, std::string_view web_root);

// The pages' answer to a request with parameters: the page for the template, or the download's
// own response.
http::PageAnswer AnswerRequest(const PageRequest& request, const http::Params& params,
                               std::string_view web_root);

}  // namespace pages
