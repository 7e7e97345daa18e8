// The second factor on the pages.
#include "pages/second_factor_page.h"

#include <optional>
#include <string>

#include "http/sign_in_pages.h"
#include "platform/random.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kSecretBytes = 20;  // 160 bits, as RFC 4226 recommends

bool BySession(const PageRequest& request) {
    return request.signed_in.by == http::SignedIn::By::kSession && request.sessions != nullptr;
}

Html Section(Html body) {
    Html html("<section class=\"sign-in enrolment\">\r\n<h1>Second factor</h1>\r\n");
    html << body << "</section>\r\n";
    return html;
}

// The key being set up in the session: the one shown before, or a new one.
std::optional<std::string> EnrolmentSecret(const PageRequest& request, bool renew) {
    if (!renew) {
        auto secret = request.sessions->EnrolmentSecret(request.signed_in.session_key);
        if (secret && !secret->empty()) return secret;
    }
    platform::Result<std::string> secret = platform::SystemRandomBytes(kSecretBytes);
    if (!secret.ok()) return std::nullopt;
    request.sessions->SetEnrolmentSecret(request.signed_in.session_key, secret.Value());
    return secret.Value();
}

Html EnrolmentForm(const PageRequest& request, std::string_view secret, std::string_view message) {
    Html html;
    if (!message.empty()) html << "<p class=\"sign-in-message\" role=\"alert\">" << message << "</p>\r\n";
    html << "<p>Add this key to an authenticator app on your phone, then enter the code it shows. From then "
            "on, signing in asks for a code after the password.</p>\r\n"
            "<form method=\"POST\" action=\"/\" accept-charset=\"UTF-8\">"
            "<input type=\"hidden\" name=\"action\" value=\"mailbox\">"
            "<input type=\"hidden\" name=\"service\" value=\"secondfactor\">\r\n"
         << Html::Trusted(http::EnrolmentFieldsHtml(request.current_user, secret))
         << "<p><button type=\"submit\">Turn on</button></p>\r\n</form>\r\n";
    return html;
}

Html SetupPage(const PageRequest& request, std::string_view message, bool renew) {
    if (request.secrets == nullptr || !BySession(request))
        return Section(
            Html("<p>A second factor is set up after signing in through the sign-in page.</p>\r\n"));
    if (request.secrets->HasSecondFactor(request.current_user))
        return Section(
            Html("<p>Your second factor is on: signing in asks for a code of your authenticator "
                 "app after the password.</p>\r\n"));
    const std::optional<std::string> secret = EnrolmentSecret(request, renew);
    if (!secret) return Section(Html("<p>No key could be made now. Please try again later.</p>\r\n"));
    return Section(EnrolmentForm(request, *secret, message));
}

ActOutcome ConfirmAct(const RouteCall& call) {
    const PageRequest& request = call.request;
    ActOutcome outcome;
    if (request.secrets == nullptr || !BySession(request) ||
        request.secrets->HasSecondFactor(request.current_user))
        return outcome;
    const auto secret = request.sessions->EnrolmentSecret(request.signed_in.session_key).value_or("");
    const std::string code = text::Trim(http::ParamValue(call.params, "code"));
    if (secret.empty() || !request.secrets->ConfirmsSecret(secret, code)) {
        outcome.save = SaveOutcome::Refused(Html("That code is not right. Please try again."), "code");
        return outcome;
    }
    platform::Result<std::vector<std::string>> codes = request.secrets->TurnOn(request.current_user, secret);
    if (!codes.ok()) {
        outcome.save =
            SaveOutcome::Refused(Html("The second factor could not be stored. Please try again."), "code");
        return outcome;
    }
    request.sessions->SetEnrolmentSecret(request.signed_in.session_key, {});
    outcome.save = SaveOutcome::Done(Html::Trusted(http::RecoveryCodesHtml(codes.Value(), "/")));
    outcome.audit.push_back(AuditNote{std::string(request.current_user), "second factor turned on"});
    return outcome;
}

RouteView SetupView(const RouteCall& call, const ActOutcome& outcome) {
    if (outcome.save && !outcome.save->refused) return {outcome.save->text};
    std::string message;
    if (outcome.save) message = outcome.save->text.str();
    return {SetupPage(call.request, message, !http::HasParam(call.params, "code"))};
}

constexpr Route kRoutes[] = {
    {.name = "second factor confirmation",
     .who = Who::kOwner,
     .action = "mailbox",
     .service = "secondfactor",
     .with = "code",
     .changes = Changes::kState,
     .audits = {.changes = true},
     .act = ConfirmAct,
     .view = SetupView},
    {.name = "second factor setup",
     .who = Who::kOwner,
     .action = "mailbox",
     .service = "secondfactor",
     .changes = Changes::kNothing,
     .view = SetupView},
};

}  // namespace

std::span<const Route> SecondFactorRoutes() {
    return kRoutes;
}

Html SecondFactorSection(const PageRequest& request, std::string_view mailbox, bool owner) {
    Html html;
    if (request.secrets == nullptr) return html;
    const bool on = request.secrets->HasSecondFactor(mailbox);
    if (owner) {
        html << "<TR><td align=\"left\"><H2>Second factor</H2>";
        if (on) {
            html << "<p>On: signing in asks for a code of your authenticator app after the password.</p>";
        } else {
            html << "<p>Off. <a href=\"/?action=mailbox&amp;service=secondfactor\">Set up a second "
                    "factor</a></p>";
        }
        html << "</TD></TR>";
    } else if (request.administrator && on) {
        html << "<TR><td align=\"left\"><H2>Second factor</H2><p>On for " << mailbox
             << ".</p><form method=\"POST\" action=\"/\"><input type=\"hidden\" name=\"action\" "
                "value=\"mailbox\">"
                "<input type=\"hidden\" name=\"account\" value=\""
             << mailbox
             << "\"><input type=\"hidden\" name=\"service\" value=\"secondfactoroff\">"
                "<button type=\"submit\" data-confirm=\"Turn off the second factor of this user? They then "
                "sign in "
                "with the password alone.\">Turn off this user's second factor</button></form></TD></TR>";
    }
    return html;
}

SaveOutcome TurnOffSecondFactor(const PageRequest& request, std::string_view mailbox) {
    if (request.secrets == nullptr || !request.secrets->HasSecondFactor(mailbox))
        return SaveOutcome::Done(Html("<P><B>This user has no second factor.</B>"));
    if (!request.secrets->TurnOff(mailbox).ok())
        return SaveOutcome::Refused(
            Html("<font color=\"red\">Unable to save: the secrets file could not be "
                 "written.</font><BR>"));
    Html done("<P><B>The second factor of ");
    done << mailbox << " is off.</B>";
    return SaveOutcome::Done(std::move(done), AuditNote{std::string(mailbox), "second factor turned off"});
}

}  // namespace pages
