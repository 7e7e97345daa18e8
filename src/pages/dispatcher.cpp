// The action dispatcher.
#include "pages/dispatcher.h"

#include <optional>

#include "corvane/read_file.h"
#include "http/small_pages.h"
#include "pages/page_charset.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxModelOrAction = 8;

// The parameters that hold a whole number, with the least each may be. Above its range a number
// is taken as the nearest it may be (a page beyond the last shows the last), but text, a number
// past what 32 bits hold, or one below the range is a request the page cannot answer.
struct NumberParameter {
    std::string_view name;
    int least;
};
constexpr NumberParameter kNumberParameters[] = {{"page", 1},     {"days", 1},     {"streampart", 0},
                                                 {"viewpart", 0}, {"showpart", 0}, {"uufile", 0}};

std::optional<http::Response> RefusedNumber(const http::Params& params) {
    for (const auto& parameter : kNumberParameters) {
        const http::Param* param = params.Find(parameter.name);
        if (param == nullptr) continue;
        const auto number = text::ParseInt32(text::TrimView(param->value));
        if (number && *number >= parameter.least) continue;
        return http::SmallPageAnswer(
            400, http::BadRequestPage("The parameter " + std::string(parameter.name) +
                                      " must be a whole number from " + std::to_string(parameter.least) +
                                      " on, not \"" + param->value + "\"."));
    }
    return std::nullopt;
}

// The fragment's lines stay apart from the page's, as lines of their own.
void EndLine(std::string& html) {
    if (html.empty() || html.back() == '\n') return;
    html += html.back() == '\r' ? "\n" : "\r\n";
}

const Route* FirstMatch(const PageRequest& request, const RouteQuery& query, bool model_rows) {
    for (const Route& route : RouteTable()) {
        if (route.model.empty() == model_rows) continue;
        if (Admits(route.who, request) && Matches(route, query)) return &route;
    }
    return nullptr;
}

RouteView BlankView(const RouteCall&, const ActOutcome&) {
    return {Html("<BR><BR><BR><BR><BR><BR>")};
}

RouteView UnknownView(const RouteCall&, const ActOutcome&) {
    return {Html("<H2>Unknown request</H2>")};
}

constexpr Route kRoutes[] = {
    // A model's fragment alone, such as a form or a menu.
    {.name = "blank",
     .who = Who::kAdministrator,
     .action = "",
     .changes = Changes::kNothing,
     .view = BlankView},
    {.name = "unknown request",
     .who = Who::kAdministrator,
     .action = kAnyAction,
     .changes = Changes::kNothing,
     .view = UnknownView},
};

}  // namespace

std::span<const Route> DispatcherRoutes() {
    return kRoutes;
}

ChosenRoute ChooseRoute(const PageRequest& request, const http::Params& params, std::string_view web_root) {
    ChosenRoute chosen;
    const std::string action = text::CutTo(http::ParamValue(params, "action"), kMaxModelOrAction);
    if (request.administrator) {
        chosen.model = text::CutTo(http::ParamValue(params, "model"), kMaxModelOrAction);
        // The administrator's start is the status page.
        if (chosen.model.empty() && action.empty()) chosen.model = "status";
    }
    // A model names a fragment file in the web root and nowhere else.
    if (!chosen.model.empty() && text::IsOnePathComponent(chosen.model)) {
        std::string fragment = std::string(web_root) + "\\" + chosen.model + ".sub";
        if (request.corvane.machine.files.FileExists(fragment)) chosen.fragment = std::move(fragment);
    }
    RouteQuery query{chosen.model, !chosen.fragment.empty(), action, params, request.method};
    chosen.route = FirstMatch(request, query, true);
    if (chosen.route == nullptr) chosen.route = FirstMatch(request, query, false);
    if (chosen.route == nullptr) {
        // Everything else anybody but the administrator asks for is the mailbox page.
        query.action = "mailbox";
        chosen.route = FirstMatch(request, query, false);
    }
    // The status page has no fragment.
    if (chosen.route->fragment == Fragment::kNone) chosen.fragment.clear();
    return chosen;
}

RouteView RunRoute(RouteCall& call) {
    const Route& route = call.route;
    if (route.mailbox) call.mailbox = route.mailbox(call.request, call.params);
    ActOutcome outcome;
    if (route.act && (!call.mailbox || call.mailbox->Granted())) {
        outcome = route.act(call);
        if (route.audits.changes) RecordInAuditTrail(call.request, outcome.audit);
    }
    RouteView view = route.view(call, outcome);
    if (route.audits.reads_of_others) RecordInAuditTrail(call.request, view.reads);
    return view;
}
namespace {

// The title and the menu link of the models the administrator's menu opens.
struct ModelFace {
    std::string_view model;
    std::string_view title;
    std::string_view menu;
};
constexpr ModelFace kModelFaces[] = {
    {"status", "Status", "/?model=status"},           {"control", "Server control", "/?model=control"},
    {"mailbox", "Open a mailbox", "/?model=mailbox"}, {"newuser", "New user", "/?model=newuser"},
    {"newalias", "New alias", "/?model=newalias"},
};

}  // namespace

http::PageAnswer DispatchAction(const PageRequest& request, const http::Params& params,
                                std::string_view web_root) {
    if (auto refused = RefusedNumber(params)) return std::move(*refused);
    const ChosenRoute chosen = ChooseRoute(request, params, web_root);
    const Route& route = *chosen.route;
    RouteCall call{request, params, route};
    if (!chosen.fragment.empty()) {
        call.fragment = corvane::ReadFileToString(request.corvane.machine.files, chosen.fragment);
        if (route.fill_fragment) call.fragment = route.fill_fragment(request, std::move(call.fragment));
        EndLine(call.fragment);
    }
    RouteView view = RunRoute(call);
    if (view.own_answer) return std::move(*view.own_answer);

    // Every page has one title, for the browser's tab and as its one h1 above the rest.
    Html title = std::move(view.title);
    if (title.empty()) title << route.title;
    std::string_view menu = view.menu.empty() ? route.menu : view.menu;
    // The pages of the menu's models are named by their model, whichever row shows them.
    for (const ModelFace& face : kModelFaces) {
        // A model whose fragment is missing shows nothing to name.
        if (face.model != chosen.model || (chosen.fragment.empty() && face.model != "status")) continue;
        if (title.empty()) title << face.title;
        if (menu.empty()) menu = face.menu;
    }
    Html page;
    if (!title.empty()) page << "<h1>" << title << "</h1>\r\n";
    if (route.fragment == Fragment::kBeforePage) page << Html::Trusted(std::move(call.fragment));
    page << view.html;
    return http::GeneratedPage{InPageCharset(request, std::move(page)), view.status,
                               std::string(request.administrator ? kAdministratorTemplate : kOwnerTemplate),
                               InPageCharset(request, std::move(title)), std::string(menu)};
}

http::ChangeVerdict JudgeRequest(const PageRequest& request, const http::Request& sent,
                                 std::string_view web_root) {
    return JudgeChange(*ChooseRoute(request, sent.params, web_root).route, sent.params, sent);
}

}  // namespace pages
