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

// What the dispatcher decided: a page for the template, a download, or a refusal of its own (a
// parameter that should be a number and is not).
using DispatchedAction = std::variant<http::GeneratedPage, Download, http::Response>;

// The page for the request, or the download it asks for with the message file the access rule
// found; a parameter that holds a number ("page", "days", "streampart", "viewpart") and holds
// something else, or less than it may, is answered with 400. The dispatcher may append lines to
// params (the status page's default sections).
DispatchedAction DispatchAction(const PageRequest& request, http::Params& params, std::string_view web_root);

// Whether the page that answers these parameters changes something, as that page declares it.
bool ChangesSomething(const PageRequest& request, const http::Params& params, std::string_view web_root);

// The pages' answer to a request with parameters: the page for the template, or the download's
// own response.
http::PageAnswer AnswerRequest(const PageRequest& request, const http::Params& params,
                               std::string_view web_root);

}  // namespace pages
