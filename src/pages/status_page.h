// The administrator's status and tools page, one section per recognised parameter, each with its
// own act and view.
#pragma once

#include <span>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The sections of the parameters, in their order, each act carried out where its section stands.
Html BuildStatusPage(const PageRequest& request, const http::Params& params);
// Whether a parameter chooses a section that changes something: a server control, a poll, a pause
// or unpause, a new user or a new alias.
bool StatusPageChanges(const http::Params& params);

// The status page's rows: the start page (model "status", or no model and no action), the server
// control form's page (model "control") and the action "tools".
std::span<const Route> StatusPageRoutes();

// One changing section's act alone ("pause", "unpause", "poll" or "control", its value the
// parameter of that name), as the API asks for it; it records nothing itself. A change that could
// not be made, or that Corvane did not confirm, is a refusal.
ActOutcome StatusSectionAct(const RouteCall& call, std::string_view section);

}  // namespace pages
