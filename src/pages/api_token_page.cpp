// The API token page.
#include "pages/api_token_page.h"

#include "pages/mailbox_links.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

std::optional<SaveOutcome> Unusable(const PageRequest& request) {
    if (request.current_user.empty())
        return SaveOutcome::Refused(Html("<P><STRONG>API tokens belong to a signed-in user.</STRONG></P>"));
    if (request.api_tokens == nullptr || !request.api_tokens->Usable())
        return SaveOutcome::Refused(
            Html("<P><STRONG>The secrets file that keeps API tokens is not usable.</STRONG></P>"));
    return std::nullopt;
}

ActOutcome MakeTokenAct(const RouteCall& call) {
    const PageRequest& request = call.request;
    ActOutcome outcome;
    if (auto refused = Unusable(request)) {
        outcome.save = std::move(refused);
        return outcome;
    }
    platform::Result<std::string> token = request.api_tokens->MakeToken(request.current_user);
    if (!token.ok()) {
        outcome.save = SaveOutcome::Refused(UnableToSave(Html() << token.Error().text));
        return outcome;
    }
    const std::string id(text::SplitAt(token.Value(), '.').before);
    Html shown("<P><STRONG>Your new token, shown this once:</STRONG><BR><code class=\"api-token\">");
    shown << token.Value() << "</code></P>";
    outcome.save = SaveOutcome::Done(std::move(shown),
                                     AuditNote{std::string(request.current_user), "API token made: " + id});
    outcome.audit.push_back(*outcome.save->audit);
    return outcome;
}

ActOutcome RevokeTokenAct(const RouteCall& call) {
    const PageRequest& request = call.request;
    ActOutcome outcome;
    if (auto refused = Unusable(request)) {
        outcome.save = std::move(refused);
        return outcome;
    }
    const std::string id = text::Trim(http::ParamValue(call.params, "revoke"));
    if (platform::Result<void> revoked = request.api_tokens->RevokeToken(request.current_user, id);
        !revoked.ok()) {
        outcome.save = SaveOutcome::Refused(UnableToSave(Html() << revoked.Error().text));
        return outcome;
    }
    outcome.save =
        SaveOutcome::Done(Html("<P><STRONG>Token ") << id << " revoked.</STRONG></P>",
                          AuditNote{std::string(request.current_user), "API token revoked: " + id});
    outcome.audit.push_back(*outcome.save->audit);
    return outcome;
}

RouteView TokenPageView(const RouteCall& call, const ActOutcome& outcome) {
    const PageRequest& request = call.request;
    Html page(PageFrameOpen());
    page << InnerTableOpen() << SectionBoxOpen("100%") << "<H2>API tokens";
    if (!request.current_user.empty()) page << ": " << request.current_user;
    page << "</H2>";
    if (outcome.save) page << outcome.save->text;
    if (auto refused = Unusable(request)) {
        page << refused->text;
    } else {
        page << "<P>A token lets a script use the API as you: send it as <code>Authorization: Bearer "
                "TOKEN</code>. Keep it as you keep a password.</P>";
        const std::vector<std::string> ids = request.api_tokens->TokenIds(request.current_user);
        if (ids.empty()) page << "<P>You have no token.</P>";
        for (const std::string& id : ids) {
            page << "<form method=\"POST\"><input type=\"hidden\" name=\"action\" value=\"mailbox\"><input "
                    "type=\"hidden\" name=\"service\" value=\"apitokens\"><input type=\"hidden\" "
                    "name=\"revoke\" "
                    "value=\""
                 << id << "\">Token <code>" << id
                 << "</code> <input type=\"Submit\" value=\"Revoke\"></form>";
        }
        page << "<form method=\"POST\"><input type=\"hidden\" name=\"action\" value=\"mailbox\"><input "
                "type=\"hidden\" name=\"service\" value=\"apitokens\"><input type=\"hidden\" name=\"make\" "
                "value=\"1\"><input type=\"Submit\" value=\"Make a token\"></form>";
    }
    page << SectionBoxClose(1) << SectionSeparator()
         << BackRow(request.administrator ? BackToStatusPage()
                                          : MailboxBackLink(request, request.current_user))
         << "</TABLE>\r\n"
         << PageFrameClose();
    return {.html = std::move(page),
            .title = Html("API tokens"),
            .status = outcome.save && outcome.save->refused ? 400 : 200};
}

constexpr Route kRoutes[] = {
    {.name = "api token make",
     .who = Who::kOwner,
     .action = "mailbox",
     .service = "apitokens",
     .with = "make",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = MakeTokenAct,
     .view = TokenPageView},
    {.name = "api token revoke",
     .who = Who::kOwner,
     .action = "mailbox",
     .service = "apitokens",
     .with = "revoke",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = RevokeTokenAct,
     .view = TokenPageView},
    {.name = "api tokens",
     .who = Who::kOwner,
     .action = "mailbox",
     .service = "apitokens",
     .changes = Changes::kNothing,
     .view = TokenPageView},
};

}  // namespace

std::span<const Route> ApiTokenRoutes() {
    return kRoutes;
}

}  // namespace pages
