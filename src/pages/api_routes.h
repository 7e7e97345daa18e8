// The JSON API under /api/v1/: its rows of the route table, each read with a view of its own that
// answers JSON, each change through the act of its page, so that the access rule, the checks of
// stored values, the refusals and the audit trail are the page's.
#pragma once

#include <span>
#include <string_view>

#include "http/page_source.h"
#include "http/request.h"
#include "pages/page_request.h"
#include "pages/routes.h"

namespace pages {

inline constexpr std::string_view kApiPrefix = "/api/v1/";

bool IsApiPath(std::string_view path);

std::span<const Route> ApiRoutes();

// The row an API request chooses and its parameters: those of the query, of the path's pieces
// and of the JSON body under the page's names, in the charset of Corvane's files. An answer
// instead when none is chosen: 404 for no such path, 405 for a method the path does not take,
// 403 for a row of the administrator's, 400 for a body that is no JSON object.
struct ApiChoice {
    const Route* route = nullptr;
    http::Params params;
    std::optional<http::Response> refusal;
};
ApiChoice ChooseApiRoute(const PageRequest& request, const http::Request& sent);

http::PageAnswer DispatchApi(const PageRequest& request, const http::Request& sent);

// Whether the API request may change what its row changes; a request no row takes changes nothing.
http::ChangeVerdict JudgeApiRequest(const PageRequest& request, const http::Request& sent);

}  // namespace pages
