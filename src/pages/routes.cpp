// The route table, gathered from the pages that declare its rows.
#include "pages/routes.h"

#include <algorithm>
#include <vector>

#include "http/proof_of_intent.h"
#include "pages/account_form_page.h"
#include "pages/alias_list_page.h"
#include "pages/api_routes.h"
#include "pages/api_token_page.h"
#include "pages/dispatcher.h"
#include "pages/html_part_page.h"
#include "pages/log_links.h"
#include "pages/mailbox_list_page.h"
#include "pages/mailbox_page.h"
#include "pages/message_download.h"
#include "pages/message_list_page.h"
#include "pages/reader_page.h"
#include "pages/second_factor_page.h"
#include "pages/status_page.h"

namespace pages {

std::span<const Route> RouteTable() {
    // Rows chosen by a model are tried before those chosen by an action, whatever their place.
    // Among the rows of one action the first that matches wins: the pages whose rows are narrower
    // come before the mailbox page, which takes every other request about a mailbox, and the
    // dispatcher's blank page and unknown request come last.
    static const std::vector<Route> table = [] {
        const std::span<const Route> pages[] = {
            StatusPageRoutes(),    // the start page, the server control form's page and "tools"
            AccountFormRoutes(),   // the new-user and new-alias forms' Create
            MailboxListRoutes(),   // "users"
            AliasListRoutes(),     // "aliases"
            LogsPageRoutes(),      // "logs"
            ReaderRoutes(),        // "readmail", and the service "readmail" of the mailbox pages
            MessageListRoutes(),   // the service "messages"
            HtmlPartPageRoutes(),  // "exec" with "showpart": a viewed HTML part in a page of ours
            DownloadRoutes(),      // "exec"
            SecondFactorRoutes(),  // the service "secondfactor": a user's own setup
            ApiTokenRoutes(),      // the service "apitokens" of the mailbox pages
            MailboxPageRoutes(),   // every other "mailbox", and what anybody else asks for
            DispatcherRoutes(),    // a model's fragment alone, and the unknown request
            ApiRoutes(),           // /api/v1/, chosen by path and method alone
        };
        std::vector<Route> rows;
        for (const auto& page : pages)
            rows.insert(rows.end(), page.begin(), page.end());
        return rows;
    }();
    return table;
}

bool Admits(Who who, const PageRequest& request) {
    switch (who) {
        case Who::kAdministrator:
            return request.administrator;
        case Who::kOwner:
            return !request.current_user.empty();
        case Who::kAnybody:
            return true;
    }
    return false;
}

bool PathMatches(std::string_view pattern, std::string_view path, http::Params* captured) {
    while (!pattern.empty()) {
        const std::size_t open = pattern.find('{');
        if (open == std::string_view::npos) return pattern == path;
        if (path.substr(0, open) != pattern.substr(0, open)) return false;
        const std::size_t close = pattern.find('}', open);
        const std::string_view name = pattern.substr(open + 1, close - open - 1);
        path.remove_prefix(open);
        pattern.remove_prefix(close + 1);
        const std::size_t end = std::min(path.find('/'), path.size());
        if (end == 0) return false;
        if (captured) captured->Add(std::string(name), http::PercentDecode(path.substr(0, end)));
        path.remove_prefix(end);
    }
    return path.empty();
}

bool Matches(const Route& route, const RouteQuery& query) {
    if (!route.path.empty() || !query.path.empty()) {
        if (route.path.empty() || query.path.empty() || !PathMatches(route.path, query.path, nullptr))
            return false;
        return route.method.empty() || route.method == query.method;
    }
    if (!route.model.empty()) {
        if (route.model != query.model) return false;
        if (route.fragment != Fragment::kNone && !query.has_fragment) return false;
    } else if (route.action != kAnyAction && route.action != query.action) {
        return false;
    }
    if (!route.service.empty() && http::ParamValue(query.params, "service") != route.service) return false;
    if (!route.with.empty() && !http::HasParam(query.params, route.with)) return false;
    return route.method.empty() || route.method == query.method;
}

bool ChangesState(const Route& route, const http::Params& params) {
    switch (route.changes) {
        case Changes::kNothing:
            return false;
        case Changes::kByParameters:
            return route.changes_when == nullptr || route.changes_when(params);
        case Changes::kUndeclared:
        case Changes::kState:
            break;
    }
    return true;
}

http::ChangeVerdict JudgeChange(const Route& route, const http::Params& params,
                                const http::Request& request) {
    if (!ChangesState(route, params)) return http::ChangeVerdict::kServe;
    return http::JudgeIntent(request);
}

}  // namespace pages
