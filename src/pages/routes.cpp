// The route table, gathered from the pages that declare its rows.
#include "pages/routes.h"

#include <vector>

#include "http/cross_site.h"
#include "pages/account_form_page.h"
#include "pages/alias_list_page.h"
#include "pages/dispatcher.h"
#include "pages/html_part_page.h"
#include "pages/log_links.h"
#include "pages/mailbox_list_page.h"
#include "pages/mailbox_page.h"
#include "pages/message_download.h"
#include "pages/message_list_page.h"
#include "pages/reader_page.h"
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
            MailboxPageRoutes(),   // every other "mailbox", and what anybody else asks for
            DispatcherRoutes(),    // a model's fragment alone, and the unknown request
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

bool Matches(const Route& route, const RouteQuery& query) {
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
    const std::string host = request.HeaderValue("Host");
    const std::string origin = request.HeaderValue("Origin");
    const std::string referer = request.HeaderValue("Referer");
    const std::string fetch_site = request.HeaderValue("Sec-Fetch-Site");
    if (http::IsCrossSite({host, origin, referer, fetch_site})) return http::ChangeVerdict::kRefuseCrossSite;
    return http::ChangeVerdict::kServe;
}

}  // namespace pages
