// The choice of the route by the role of the user and the "model", "action" and "service"
// parameters, and the answer it gives: its act, then its view, with the model's fragment of the
// web root before it, in the template for the user's role.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "http/page_source.h"
#include "http/params.h"
#include "http/request.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

// The template of the administrator's pages, and of everybody else's.
inline constexpr std::string_view kAdministratorTemplate = "template.html";
inline constexpr std::string_view kOwnerTemplate = "usermbox.html";

// The route a request chose, with the fragment of its model.
struct ChosenRoute {
    const Route* route = nullptr;
    std::string model;     // as the dispatcher took it: the administrator's only, cut to 8 characters
    std::string fragment;  // the model's fragment file in the web root, when it exists
};

// Only the administrator chooses by model and by every action; anybody else's request is the
// mailbox pages', but for an owner's download of their own messages.
ChosenRoute ChooseRoute(const PageRequest& request, const http::Params& params, std::string_view web_root);

// A chosen route's mailbox rule, its act when access is granted, and its view, with what the row
// declares it audits recorded.
RouteView RunRoute(RouteCall& call);

// The answer of the route the request chooses. A parameter that holds a number ("page", "days",
// "streampart", "viewpart") and holds something else, or less than it may, is answered with 400.
http::PageAnswer DispatchAction(const PageRequest& request, const http::Params& params,
                                std::string_view web_root);

// Whether the request may change what the route it chooses changes.
http::ChangeVerdict JudgeRequest(const PageRequest& request, const http::Request& sent,
                                 std::string_view web_root);

// The dispatcher's own rows: the blank page of a model without an action, and the unknown request.
std::span<const Route> DispatcherRoutes();

}  // namespace pages
