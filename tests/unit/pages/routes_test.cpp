#include "pages/routes.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "pages/dispatcher.h"
#include "pages_fixture.h"

namespace {

using pages::Changes;
using pages::Route;
using pages::Who;

// Who may use each row, and whether it changes state when chosen (a status page row: with a
// server command among its parameters).
struct RowRule {
    std::string_view name;
    Who who;
    bool changes;
};
constexpr RowRule kRowRules[] = {
    {"status page", Who::kAdministrator, true},
    {"server control", Who::kAdministrator, true},
    {"tools", Who::kAdministrator, true},
    {"new user", Who::kAdministrator, true},
    {"new alias", Who::kAdministrator, true},
    {"mailbox list", Who::kAdministrator, false},
    {"alias change", Who::kAdministrator, true},
    {"alias removal", Who::kAdministrator, true},
    {"alias form", Who::kAdministrator, false},
    {"alias list", Who::kAdministrator, false},
    {"logs page", Who::kAdministrator, false},
    {"reader deletion", Who::kAdministrator, true},
    {"reader", Who::kAdministrator, false},
    {"mailbox reader deletion", Who::kAnybody, true},
    {"mailbox reader", Who::kAnybody, false},
    {"message list", Who::kAnybody, false},
    {"viewed HTML part", Who::kOwner, false},
    {"download", Who::kOwner, false},
    {"autoreply save", Who::kAnybody, true},
    {"forwarding save", Who::kAnybody, true},
    {"password change", Who::kAnybody, true},
    {"other save", Who::kAnybody, true},
    {"second factor confirmation", Who::kOwner, true},
    {"second factor setup", Who::kOwner, false},
    {"lock removal", Who::kAnybody, true},
    {"second factor turn-off", Who::kAdministrator, true},
    {"mailbox page", Who::kAnybody, false},
    {"blank", Who::kAdministrator, false},
    {"unknown request", Who::kAdministrator, false},
    {"api status", Who::kAdministrator, false},
    {"api queues", Who::kAdministrator, false},
    {"api mailboxes", Who::kAdministrator, false},
    {"api mailbox", Who::kAnybody, false},
    {"api messages", Who::kAnybody, false},
    {"api log search", Who::kAdministrator, false},
    {"api trace", Who::kAdministrator, false},
    {"api aliases", Who::kAdministrator, false},
    {"api autoreply", Who::kAnybody, true},
    {"api forwarding", Who::kAnybody, true},
    {"api new user", Who::kAdministrator, true},
    {"api new alias", Who::kAdministrator, true},
    {"api pause", Who::kAdministrator, true},
    {"api unpause", Who::kAdministrator, true},
    {"api poll", Who::kAdministrator, true},
    {"api command", Who::kAdministrator, true},
    {"api description", Who::kAnybody, false},
    {"api token make", Who::kOwner, true},
    {"api token revoke", Who::kOwner, true},
    {"api tokens", Who::kOwner, false},
};

// Parameters that choose the row, by its own fields, with a server command for the status page.
http::Params ParamsChoosing(const Route& route) {
    http::Params params;
    if (!route.model.empty()) params.Add("model", std::string(route.model));
    if (route.model.empty() && route.action != pages::kAnyAction)
        params.Add("action", std::string(route.action));
    if (!route.service.empty()) params.Add("service", std::string(route.service));
    if (!route.with.empty()) params.Add(std::string(route.with), "1");
    if (route.changes == Changes::kByParameters) params.Add("control", "exit");
    return params;
}

http::Request SentFrom(std::string_view origin) {
    http::Request request;
    request.headers = {"Host: mail.example:8080", "Origin: " + std::string(origin)};
    return request;
}

TEST(RouteTable, EveryRowSaysWhoMayUseItAndWhetherItChangesState) {
    std::set<std::string_view> names;
    for (const Route& route : pages::RouteTable()) {
        SCOPED_TRACE(route.name);
        EXPECT_TRUE(names.insert(route.name).second) << "a second row of that name";
        const RowRule* rule = nullptr;
        for (const RowRule& candidate : kRowRules)
            if (candidate.name == route.name) rule = &candidate;
        ASSERT_NE(rule, nullptr) << "a row the table of rules does not know";
        EXPECT_EQ(route.who, rule->who);
        EXPECT_NE(route.changes, Changes::kUndeclared);
        EXPECT_EQ(pages::ChangesState(route, ParamsChoosing(route)), rule->changes);
        ASSERT_NE(route.view, nullptr);
        // A change is made by an act and goes to the audit trail.
        if (route.act) {
            EXPECT_TRUE(rule->changes);
            EXPECT_TRUE(route.audits.changes);
        }
        if (route.changes == Changes::kByParameters) {
            EXPECT_NE(route.changes_when, nullptr);
            EXPECT_FALSE(pages::ChangesState(route, {"service=status", "log=core"}));
        }
    }
    EXPECT_EQ(names.size(), std::size(kRowRules));
}

TEST(RouteTable, EveryChangeFromAnotherSiteIsRefusedAndEveryReadServed) {
    for (const Route& route : pages::RouteTable()) {
        SCOPED_TRACE(route.name);
        const http::Params params = ParamsChoosing(route);
        const bool changes = pages::ChangesState(route, params);
        EXPECT_EQ(pages::JudgeChange(route, params, SentFrom("http://evil.example")),
                  changes ? http::ChangeVerdict::kRefuseCrossSite : http::ChangeVerdict::kServe);
        EXPECT_EQ(pages::JudgeChange(route, params, SentFrom("http://mail.example:8080")),
                  http::ChangeVerdict::kServe);
        // No source named: a change needs the session's token or a script's header.
        http::Request bare;
        bare.headers = {"Host: mail.example:8080"};
        bare.signed_in = {http::SignedIn::By::kSession, "key", "token"};
        EXPECT_EQ(pages::JudgeChange(route, params, bare),
                  changes ? http::ChangeVerdict::kRefuseNoProof : http::ChangeVerdict::kServe);
        bare.params = params;
        bare.params.Add("formtoken", "token");
        EXPECT_EQ(pages::JudgeChange(route, params, bare), http::ChangeVerdict::kServe);
        bare.params = params;
        bare.params.Add("formtoken", "not the token");
        EXPECT_EQ(pages::JudgeChange(route, params, bare),
                  changes ? http::ChangeVerdict::kRefuseNoProof : http::ChangeVerdict::kServe);
    }
    // A row that says nothing is taken to change state.
    const Route undeclared{.name = "a page that forgot to say", .who = Who::kAnybody, .action = "new"};
    EXPECT_TRUE(pages::ChangesState(undeclared, {"action=new"}));
    EXPECT_EQ(pages::JudgeChange(undeclared, {"action=new"}, SentFrom("http://evil.example")),
              http::ChangeVerdict::kRefuseCrossSite);
    // A row that changes by its parameters and says nothing of them changes too.
    const Route unsaid{.name = "by parameters", .changes = Changes::kByParameters};
    EXPECT_TRUE(pages::ChangesState(unsaid, {}));
}

TEST(RouteTable, ARowMatchesByEachOfItsChoiceFields) {
    const http::Params none;
    const http::Params saved = {"service=forward", "SAVE=1"};
    const Route save{
        .name = "save", .action = "mailbox", .service = "forward", .with = "save", .method = "POST"};
    struct Case {
        pages::RouteQuery query;
        bool matches;
    };
    const Case cases[] = {
        {{"", false, "mailbox", saved, "POST"}, true},
        {{"", false, "mailbox", saved, "GET"}, false},
        {{"", false, "mailbo", saved, "POST"}, false},
        {{"", false, "mailbox", none, "POST"}, false},
        {{"", false, "mailbox", {"service=Forward", "save=1"}, "POST"}, false},  // the value exactly
        {{"", false, "mailbox", {"service=forward"}, "POST"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.query.action) + " " + std::string(c.query.method));
        EXPECT_EQ(pages::Matches(save, c.query), c.matches);
    }
    // A model row wants its fragment, unless it has none; any action goes with it.
    const Route model{.name = "model", .model = "newuser"};
    EXPECT_TRUE(pages::Matches(model, {"newuser", true, "users", none, "GET"}));
    EXPECT_FALSE(pages::Matches(model, {"newuser", false, "users", none, "GET"}));
    EXPECT_FALSE(pages::Matches(model, {"newalias", true, "", none, "GET"}));
    const Route without{.name = "without", .model = "status", .fragment = pages::Fragment::kNone};
    EXPECT_TRUE(pages::Matches(without, {"status", false, "", none, "GET"}));
}

// The route the dispatcher chooses, for the cases the dispatcher's rules name.
class RouteChoice : public pages_testing::Installation {
protected:
    std::string Chosen(const http::Params& params, std::string_view user, std::string_view method = "GET") {
        pages::PageRequest request(context_, settings_, user);
        request.method = method;
        return std::string(pages::ChooseRoute(request, params, WebRoot()).route->name);
    }
};

TEST_F(RouteChoice, TheDispatcherFindsTheRowOfEachCase) {
    temp_.Write("web/control.sub", "<h2>Control</h2>");
    temp_.Write("web/newuser.sub", "<form></form>");
    temp_.Write("web/menu.sub", "<ul></ul>");
    struct Case {
        http::Params params;
        const char* user;
        const char* route;
        std::string_view method = "GET";
    };
    const Case cases[] = {
        // The administrator's start, and the model "status" with it, whatever action comes along.
        {{}, "admin", "status page"},
        {{"model=status"}, "admin", "status page"},
        {{"model=status", "action=users"}, "admin", "status page"},
        {{"service=log"}, "admin", "status page"},
        // A model's fragment: the control form's page, a form's Create, or the fragment alone.
        {{"model=control"}, "admin", "server control"},
        {{"model=control", "action=x"}, "admin", "server control"},
        {{"model=newuser", "action=tools", "save=Create"}, "admin", "new user"},
        {{"model=newuser", "action=users", "save=Create"}, "admin", "new user"},
        {{"model=newalias", "action=tools", "save=Create"}, "admin", "tools"},  // no fragment
        {{"model=newuser"}, "admin", "blank"},
        {{"model=menu", "action=users"}, "admin", "mailbox list"},
        {{"model=none"}, "admin", "blank"},
        // Actions, cut to eight characters and compared exactly.
        {{"action=tools"}, "admin", "tools"},
        {{"action=readmailXYZ", "account=bob"}, "admin", "reader"},
        {{"action=readmail", "delmsg=Delete"}, "admin", "reader deletion"},
        {{"action=readmai"}, "admin", "unknown request"},
        {{"action=Tools"}, "admin", "unknown request"},
        {{"action=exec", "streammsg=1"}, "admin", "download"},
        // The mailbox pages' services, a save before the service's own row.
        {{"action=mailbox", "service=readmail"}, "admin", "mailbox reader"},
        {{"action=mailbox", "service=readmail", "save=1"}, "admin", "mailbox reader"},
        {{"action=mailbox", "service=messages"}, "bob", "message list"},
        {{"action=mailbox", "service=autoreply", "save=Save"}, "bob", "autoreply save"},
        {{"action=mailbox", "service=autoreply"}, "bob", "mailbox page"},
        // The lock goes only by its button; opening the page explains it.
        {{"action=mailbox", "service=removelock", "remove=lock"}, "bob", "lock removal"},
        {{"action=mailbox", "service=removelock"}, "bob", "mailbox page"},
        // An alias's form, its change and its removal.
        {{"action=aliases", "change=a=b"}, "admin", "alias form"},
        {{"action=aliases", "original=a=b", "save=Save"}, "admin", "alias change", "POST"},
        {{"action=aliases", "original=a=b", "remove=alias"}, "admin", "alias removal", "POST"},
        {{"action=aliases", "original=a=b", "remove=alias"}, "admin", "alias list"},
        {{"action=mailbox", "service=removelock", "save=Save"}, "bob", "other save"},
        // Anybody but the administrator: the mailbox pages, whatever the request names, but for an
        // owner's own downloads.
        {{"action=tools"}, "bob", "mailbox page"},
        {{"model=control", "action=tools", "account=bob"}, "", "mailbox page"},
        {{"action=readmail", "delmsg=Delete"}, "bob", "mailbox page"},
        {{"action=exec", "streammsg=1"}, "bob", "download"},
        {{"action=exec", "streammsg=1"}, "", "mailbox page"},
        {{"action=tools", "save=Save"}, "bob", "other save"},
        {{}, "bob", "mailbox page"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.params.empty() ? std::string() : c.params.front().Line()) + " as " + c.user);
        EXPECT_EQ(Chosen(c.params, c.user, c.method), c.route);
    }
    // With no postmaster known, nobody is the administrator.
    settings_.PostmasterName.clear();
    EXPECT_EQ(Chosen({"action=tools"}, ""), "mailbox page");
}

}  // namespace
