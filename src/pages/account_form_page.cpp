// The new-user and new-alias pages after Create.
#include "pages/account_form_page.h"

#include "pages/account_forms.h"
#include "pages/form_refill.h"

namespace pages {
namespace {

ActOutcome Saved(SaveOutcome saved) {
    ActOutcome outcome;
    if (saved.audit) outcome.audit.push_back(*saved.audit);
    outcome.save = std::move(saved);
    return outcome;
}

}  // namespace

ActOutcome NewUserAct(const RouteCall& call) {
    return Saved(SaveNewUserForm(call.request, call.params));
}

ActOutcome NewAliasAct(const RouteCall& call) {
    return Saved(SaveNewAliasForm(call.request, call.params));
}

namespace {

RouteView NewUserView(const RouteCall& call, const ActOutcome& outcome) {
    return {RefillFormFragment(call.request, call.fragment, call.params, {"accountname", "fullname"},
                               *outcome.save)};
}

RouteView NewAliasView(const RouteCall& call, const ActOutcome& outcome) {
    return {RefillFormFragment(call.request, call.fragment, call.params, {"alias", "realaddress"},
                               *outcome.save)};
}

constexpr Route kRoutes[] = {
    {.name = "new user",
     .who = Who::kAdministrator,
     .model = "newuser",
     .with = "save",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = NewUserAct,
     .view = NewUserView,
     .fragment = Fragment::kIsThePage},
    {.name = "new alias",
     .who = Who::kAdministrator,
     .model = "newalias",
     .with = "save",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = NewAliasAct,
     .view = NewAliasView,
     .fragment = Fragment::kIsThePage},
};

}  // namespace

std::span<const Route> AccountFormRoutes() {
    return kRoutes;
}

}  // namespace pages
