// The choice of an API row by path and method, its parameters from the query, the path and the
// JSON body, and its answer.
#include <algorithm>

#include "http/request_handler.h"
#include "pages/api_json.h"
#include "pages/api_routes.h"
#include "pages/dispatcher.h"
#include "pages/page_charset.h"
#include "text/text.h"

namespace pages {

bool IsApiPath(std::string_view path) {
    return http::IsApiPath(path);
}

namespace {

// The body's fields under the page's names; a refusal for a body the row cannot take.
std::optional<http::Response> TakeBody(const Route& route, std::string_view body, http::Params& params) {
    if (text::TrimView(body).empty()) return std::nullopt;
    const Json json = Json::parse(body, nullptr, false);
    if (json.is_discarded() || !json.is_object()) return JsonRefusal(400, "The body is no JSON object.");
    for (const auto& entry : json.items()) {
        const std::string& name = entry.key();
        const Json& value = entry.value();
        const auto field = std::find_if(route.body.begin(), route.body.end(),
                                        [&name](const ApiField& known) { return known.json == name; });
        if (field == route.body.end()) return JsonRefusal(400, "No such field.", name);
        const std::string param(field->param);
        if (field->type == "boolean") {
            if (!value.is_boolean()) return JsonRefusal(400, "The field must be true or false.", name);
            if (value.get<bool>()) params.Add(param, "1");
        } else if (field->type == "array") {
            if (!value.is_array()) return JsonRefusal(400, "The field must be a list of texts.", name);
            for (const auto& item : value) {
                if (!item.is_string()) return JsonRefusal(400, "The field must be a list of texts.", name);
                params.Add(param, item.get<std::string>());
            }
        } else {
            if (!value.is_string()) return JsonRefusal(400, "The field must be a text.", name);
            params.Add(param, value.get<std::string>());
        }
    }
    return std::nullopt;
}

}  // namespace

ApiChoice ChooseApiRoute(const PageRequest& request, const http::Request& sent) {
    ApiChoice choice;
    bool path_known = false;
    bool refused_user = false;
    http::Params pieces;
    for (const Route& route : RouteTable()) {
        if (route.path.empty()) continue;
        http::Params captured;
        if (!PathMatches(route.path, sent.path, &captured)) continue;
        path_known = true;
        if (route.method != request.method) continue;
        if (!Admits(route.who, request)) {
            refused_user = true;
            continue;
        }
        choice.route = &route;
        pieces = std::move(captured);
        break;
    }
    if (choice.route == nullptr) {
        if (!path_known)
            choice.refusal = JsonRefusal(404, "No such address.");
        else if (refused_user)
            choice.refusal = JsonRefusal(403, "Access denied.");
        else
            choice.refusal = JsonRefusal(405, "The address does not take that method.");
        return choice;
    }
    // Every value the API takes is UTF-8, as JSON is.
    http::Params params;
    http::DecodeParameters(sent.query, params);
    for (const http::Param& piece : pieces)
        params.Add(piece);
    if (auto refused = TakeBody(*choice.route, sent.body, params)) {
        choice.refusal = std::move(refused);
        return choice;
    }
    for (const RouteParam& added : choice.route->added_params)
        params.Add(std::string(added.name), std::string(added.value));
    choice.params = ParamsInFilesCharset(std::move(params), mail::CharsetId::kUtf8);
    return choice;
}

http::PageAnswer DispatchApi(const PageRequest& request, const http::Request& sent) {
    ApiChoice choice = ChooseApiRoute(request, sent);
    if (choice.refusal) return std::move(*choice.refusal);
    RouteCall call{request, choice.params, *choice.route};
    RouteView view = RunRoute(call);
    if (view.own_answer) return std::move(*view.own_answer);
    return JsonRefusal(500, "The row gave no answer.");
}

http::ChangeVerdict JudgeApiRequest(const PageRequest& request, const http::Request& sent) {
    const ApiChoice choice = ChooseApiRoute(request, sent);
    if (choice.route == nullptr) return http::ChangeVerdict::kServe;
    return JudgeChange(*choice.route, choice.params, sent);
}

}  // namespace pages
