// The route table: one row per page or action, declared next to the page it serves. A row says who
// may use it, how a request chooses it, whether it changes state and what it audits, its act (the
// change, if any) and its view. The dispatcher chooses by the rows, and the cross-site check and
// the audit trail read them, so that a page cannot escape either by being forgotten.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/mailbox_figures.h"
#include "http/page_source.h"
#include "http/params.h"
#include "http/request.h"
#include "http/response.h"
#include "pages/audit_record.h"
#include "pages/html.h"
#include "pages/mailbox_access.h"
#include "pages/page_request.h"
#include "pages/save_outcome.h"

namespace pages {

struct Route;

// Who may use a route. Which mailbox an owner or a password opens is the mailbox access rule's.
enum class Who {
    kAdministrator,  // the authenticated postmaster
    kOwner,          // any authenticated user
    kAnybody,        // with logins off too
};

// Whether a route changes state. A row that declares nothing changes: a new page that forgets to
// say escapes no check.
enum class Changes {
    kUndeclared,
    kNothing,
    kState,
    kByParameters,  // as the row's changes_when says for the request's parameters
};

// What the audit trail gets of a route.
struct Audits {
    bool changes = false;          // what its act changed
    bool reads_of_others = false;  // what the administrator read of another's mailbox
};

// A parameter a route adds after the request's own (the status page's default sections).
struct RouteParam {
    std::string_view name;
    std::string_view value;
};

// How the model's fragment of the web root goes with the route's page.
enum class Fragment {
    kBeforePage,  // inserted before the page, when the model has one
    kIsThePage,   // the page itself (a form shown again after its save); the row needs it
    kNone,        // the row's model has none, and is chosen without one
};

// A field of an API request's JSON body and the page's parameter it stands for: the API's
// changes go through the page's act, which reads the page's parameters.
struct ApiField {
    std::string_view json;
    std::string_view param;
    std::string_view type = "string";  // "string", "boolean" (true: the parameter is there) or "array"
};

// One request as a route sees it: chosen, with the fragment of its model and, for a route about a
// mailbox, the mailbox access rule's outcome.
struct RouteCall {
    const PageRequest& request;
    const http::Params& params;
    const Route& route;
    std::string fragment = {};                            // empty: none
    std::optional<MailboxAccess> mailbox = std::nullopt;  // for a route with a mailbox rule
};

// What an act did: the save's outcome for the view, and what the audit trail is to record.
struct ActOutcome {
    std::optional<SaveOutcome> save = std::nullopt;
    std::vector<AuditNote> audit = {};
    // The figures of the mailbox the act changed, as it found them: the page shows the mailbox as
    // the request found it, and what was done beside them.
    std::optional<corvane::MailboxFigures> mailbox_before = std::nullopt;
};

// What a view made: HTML for the template (in the system's charset, but for what the page marked
// as in the page's), or an answer of its own; and the reads the audit trail is to record.
struct RouteView {
    Html html = {};
    // The page's own title, for the browser's tab and the page's one h1; empty: the row's.
    Html title = {};
    // The menu's link to this page, its href as the templates write it, which the menu marks as
    // the current page; empty: the row's.
    std::string_view menu = {};
    int status = 200;
    std::optional<http::Response> own_answer = std::nullopt;
    std::vector<AuditNote> reads = {};
};

struct Route {
    std::string_view name;  // for the reader of the table and its tests
    Who who = Who::kAdministrator;
    std::string_view title = {};  // the page's title, unless its view names one
    std::string_view menu = {};   // the menu's link to the page (RouteView::menu), if it has one
    // How it is chosen: the first row whose every non-empty field the request matches. A model
    // row is chosen before the action rows when the model's fragment exists in the web root.
    std::string_view model = {};
    std::string_view action = {};   // the action as the dispatcher took it; kAnyAction: any
    std::string_view service = {};  // the "service" parameter, exactly
    std::string_view with = {};     // a parameter that must be there ("save", "delmsg")
    std::string_view method = {};   // the request's method; empty: any
    // An API row's path under /api/v1/, whose "{name}" pieces are parameters of that name; a row
    // with a path is chosen by its path and method alone, and never for a page.
    std::string_view path = {};
    std::string_view summary = {};           // what an API row does, for its description
    std::span<const ApiField> body = {};     // an API row's JSON body
    std::span<const RouteParam> query = {};  // an API row's query parameters, with what each means
    std::string_view answer = {};            // the JSON Schema of an API row's answer, as JSON text
    Changes changes = Changes::kUndeclared;
    bool (*changes_when)(const http::Params& params) = nullptr;  // for Changes::kByParameters
    Audits audits = {};
    // The mailbox the route is about, with the access rule applied; its act runs only when granted.
    MailboxAccess (*mailbox)(const PageRequest& request, const http::Params& params) = nullptr;
    ActOutcome (*act)(const RouteCall& call) = nullptr;
    RouteView (*view)(const RouteCall& call, const ActOutcome& outcome) = nullptr;
    Fragment fragment = Fragment::kBeforePage;
    // What the server puts into the model's fragment before it is shown; none: it goes as it is.
    std::string (*fill_fragment)(const PageRequest& request, std::string fragment) = nullptr;
    std::span<const RouteParam> added_params = {};
};

inline constexpr std::string_view kAnyAction = "*";

// Every row, in the order the dispatcher tries them.
std::span<const Route> RouteTable();

bool Admits(Who who, const PageRequest& request);

// Whether the route changes state for these parameters, as its row declares it.
bool ChangesState(const Route& route, const http::Params& params);

// Whether the request may change what the route changes: a change sent from another site's page,
// one without proof of intent (http::JudgeIntent) and one of a second factor's user signed in by
// password alone are refused; everything else is served. Every rule about changes reads the row
// here, so that it holds for every changing route at once.
http::ChangeVerdict JudgeChange(const Route& route, const http::Params& params, const http::Request& request);

// What a request matches rows by: the model and action as the dispatcher took them, and the
// request's parameters and method.
struct RouteQuery {
    std::string_view model;
    bool has_fragment = false;  // the model's fragment exists in the web root
    std::string_view action;
    const http::Params& params;
    std::string_view method;
    std::string_view path = {};  // an API request's path; empty for a page
};

// Whether the path is one the pattern of an API row stands for; its "{name}" pieces, decoded, go
// to captured as parameters of those names.
bool PathMatches(std::string_view pattern, std::string_view path, http::Params* captured);

// Whether the row is chosen for the query, by its choice fields alone (not by who may use it).
bool Matches(const Route& route, const RouteQuery& query);

}  // namespace pages
