// The API's description.
#include "pages/openapi.h"

#include <string>

#include "pages/routes.h"

namespace pages {
namespace {

std::string Lower(std::string_view method) {
    std::string lower(method);
    for (char& c : lower)
        c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return lower;
}

Json PathParameters(std::string_view path) {
    Json parameters = Json::array();
    for (std::size_t open = path.find('{'); open != std::string_view::npos; open = path.find('{', open + 1)) {
        const std::size_t close = path.find('}', open);
        parameters.push_back({{"name", std::string(path.substr(open + 1, close - open - 1))},
                              {"in", "path"},
                              {"required", true},
                              {"schema", {{"type", "string"}}}});
    }
    return parameters;
}

Json BodySchema(const Route& route) {
    Json properties = Json::object();
    for (const ApiField& field : route.body) {
        if (field.type == "array")
            properties[std::string(field.json)] = {{"type", "array"}, {"items", {{"type", "string"}}}};
        else
            properties[std::string(field.json)] = {{"type", std::string(field.type)}};
    }
    return {{"type", "object"}, {"properties", properties}};
}

Json Operation(const Route& route) {
    const Json error_answer = {
        {"description", "Refused"},
        {"content", {{"application/json", {{"schema", {{"$ref", "#/components/schemas/Error"}}}}}}}};
    Json operation = {{"operationId", std::string(route.name)},
                      {"summary", std::string(route.summary)},
                      {"x-who", route.who == Who::kAdministrator ? "administrator"
                                : route.who == Who::kOwner       ? "owner"
                                                                 : "anybody"},
                      {"responses",
                       {{"200",
                         {{"description", "Done"},
                          {"content", {{"application/json", {{"schema", Json::parse(route.answer)}}}}}}},
                        {"4XX", error_answer},
                        {"5XX", error_answer}}}};
    Json parameters = PathParameters(route.path);
    for (const RouteParam& param : route.query)
        parameters.push_back({{"name", std::string(param.name)},
                              {"in", "query"},
                              {"description", std::string(param.value)},
                              {"schema", {{"type", "string"}}}});
    if (!parameters.empty()) operation["parameters"] = parameters;
    if (!route.body.empty())
        operation["requestBody"] = {{"required", true},
                                    {"content", {{"application/json", {{"schema", BodySchema(route)}}}}}};
    return operation;
}

}  // namespace

Json OpenApiDocument() {
    Json paths = Json::object();
    for (const Route& route : RouteTable()) {
        if (route.path.empty()) continue;
        paths[std::string(route.path)][Lower(route.method)] = Operation(route);
    }
    return {{"openapi", "3.1.0"},
            {"info",
             {{"title", "Corvane web tools API"},
              {"version", "1"},
              {"description",
               "Corvane's state, queues, mailboxes and aliases, and the changes of the web pages. "
               "A change needs proof of intent: a bearer token, a session's form token "
               "(formtoken in the query), or an X-Requested-With header beside Basic credentials."}}},
            {"servers", Json::array({{{"url", "/"}}})},
            {"security", Json::array({{{"bearer", Json::array()}}, {{"basic", Json::array()}}})},
            {"paths", paths},
            {"components",
             {{"securitySchemes",
               {{"bearer", {{"type", "http"}, {"scheme", "bearer"}}},
                {"basic", {{"type", "http"}, {"scheme", "basic"}}}}},
              {"schemas",
               {{"Error",
                 {{"type", "object"},
                  {"required", Json::array({"error"})},
                  {"properties", {{"error", {{"type", "string"}}}, {"field", {{"type", "string"}}}}}}}}}}}};
}

}  // namespace pages
