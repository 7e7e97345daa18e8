// The account and alias forms.
#include "pages/account_forms.h"

#include "corvane/alias_file.h"
#include "corvane/command_pipe.h"
#include "corvane/users.h"
#include "pages/audit_record.h"
#include "pages/page_frame.h"
#include "pages/unstorable_text.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxField = 255;
constexpr std::size_t kMaxPassword = 48;
constexpr StoredField kPasswordField{"accountpasswd", "The password", true};

std::string Field(const http::Params& params, std::string_view name) {
    return text::CutTo(text::TrimView(http::ParamValue(params, name)), kMaxField);
}

// The checks both password fields share; not refused when the password may be taken.
SaveOutcome PasswordRefusal(std::string_view password) {
    if (password.size() > kMaxPassword)
        return SaveOutcome::Refused(UnableToSave("Password must not exceed 48 characters in length."),
                                    kPasswordField.name);
    if (password.empty())
        return SaveOutcome::Refused(UnableToSave("Password must not be blank."), kPasswordField.name);
    return {};
}

}  // namespace

SaveOutcome SavePasswordForm(const PageRequest& request, const http::Params& params,
                             std::string_view mailbox) {
    const std::string password = Field(params, "accountpasswd");
    if (text::ToUpper(mailbox) == request.settings.PostmasterName)
        return SaveOutcome::Refused(UnableToSave("Not allowed to change Postmaster password."));
    if (SaveOutcome refusal = UnstorableTextRefusal(request, params, {kPasswordField}); refusal.refused)
        return refusal;
    if (SaveOutcome refusal = PasswordRefusal(password); refusal.refused) return refusal;
    switch (corvane::ChangeMailboxPassword(request.corvane, request.settings, mailbox, password)) {
        case corvane::ChangeOutcome::kFailed:
            return SaveOutcome::Refused(Html("<font color=\"red\">Password update has failed.</font><BR>"));
        case corvane::ChangeOutcome::kUnconfirmed: {
            RecordInAuditTrail(request, mailbox, "password change sent to Corvane, not confirmed");
            Html sent("<H3>Password change ");
            sent << corvane::kSentNotConfirmed << ".</H3>";
            return SaveOutcome::Done(std::move(sent));
        }
        case corvane::ChangeOutcome::kDone:
            break;
    }
    RecordInAuditTrail(request, mailbox, "password changed");
    return SaveOutcome::Done(Html("<H3>Password has been changed.</H3>"));
}

SaveOutcome SaveNewUserForm(const PageRequest& request, const http::Params& params) {
    const std::string account = Field(params, "accountname");
    const std::string full_name = Field(params, "fullname");
    const std::string password = Field(params, "accountpasswd");
    if (text::ToUpper(account) == request.settings.PostmasterName)
        return SaveOutcome::Refused(UnableToSave("Postmaster account already exists."), "accountname");
    if (SaveOutcome refusal = UnstorableTextRefusal(
            request, params,
            {{"accountname", "The mailbox name"}, {"fullname", "The full name"}, kPasswordField});
        refusal.refused)
        return refusal;
    if (full_name.empty() || account.empty())
        return SaveOutcome::Refused(UnableToSave("Please enter username and full name!"),
                                    account.empty() ? "accountname" : "fullname");
    if (SaveOutcome refusal = PasswordRefusal(password); refusal.refused) return refusal;
    // An existing mailbox is the usual cause, but not the only one: the reason is the form's.
    switch (corvane::CreateUser(request.corvane, request.settings, account, full_name, password,
                                request.current_user)) {
        case corvane::ChangeOutcome::kFailed:
            return SaveOutcome::Refused(UnableToSave("Failed to create new user."));
        case corvane::ChangeOutcome::kUnconfirmed: {
            RecordInAuditTrail(request, account, "user sent to Corvane, not confirmed: " + full_name);
            Html sent("<H3>New user <U>");
            sent << account << "</U> " << corvane::kSentNotConfirmed << ".</H3><BR>";
            return SaveOutcome::Done(std::move(sent));
        }
        case corvane::ChangeOutcome::kDone:
            break;
    }
    RecordInAuditTrail(request, account, "user created: " + full_name);
    Html created("<H3>New user <U>");
    created << account << "</U> created.</H3><BR>";
    return SaveOutcome::Done(std::move(created));
}

SaveOutcome SaveNewAliasForm(const PageRequest& request, const http::Params& params) {
    const std::string alias = Field(params, "alias");
    const std::string address = Field(params, "realaddress");
    if (SaveOutcome refusal = UnstorableTextRefusal(
            request, params, {{"alias", "The alias"}, {"realaddress", "The real address"}});
        refusal.refused)
        return refusal;
    if (alias.size() > corvane::kAliasFieldSize || address.size() > corvane::kAliasFieldSize)
        return SaveOutcome::Refused(UnableToSave("Max length for alias and real address is 180 chars!"),
                                    alias.size() > corvane::kAliasFieldSize ? "alias" : "realaddress");
    if (alias.empty() || address.empty())
        return SaveOutcome::Refused(UnableToSave("Please enter alias and real address!"),
                                    alias.empty() ? "alias" : "realaddress");
    // Corvane's command reads the alias up to the first bar; one inside it would name another alias.
    if (alias.find('|') != std::string::npos)
        return SaveOutcome::Refused(UnableToSave("An alias cannot hold a vertical bar."), "alias");

    corvane::TPipeClientWrapper* pipe = request.corvane.pipe;
    if (pipe != nullptr && pipe->Connected()) {
        const auto id = corvane::TPipeClientWrapper::NewRequestId();
        pipe->SendCommand(corvane::kCommandAlias, id, alias + "|" + address);
        const auto answer = pipe->WaitReply(id);
        RecordInAuditTrail(request, "",
                           "alias sent to Corvane: " + alias + " for " + address +
                               (answer ? ", reply: " + *answer : ", not confirmed"));
        Html reply;
        if (answer) {
            reply << *answer << "<BR>";
        } else {
            reply << "<H3>New alias <U>" << alias << "</U> " << corvane::kSentNotConfirmed << ".</H3><BR>";
        }
        return SaveOutcome::Done(std::move(reply));
    }
    // An alias already in the file is the usual cause.
    if (!corvane::CreateAlias(request.corvane, request.settings, alias, address))
        return SaveOutcome::Refused(UnableToSave("Failed to create alias."));
    RecordInAuditTrail(request, "", "alias created: " + alias + " for " + address);
    Html created("<H3>New alias <U>");
    created << alias << "</U> created.</H3><BR>";
    return SaveOutcome::Done(std::move(created));
}

Html HandleNewUserForm(const PageRequest& request, const http::Params& params) {
    return SaveNewUserForm(request, params).text;
}

Html HandleNewAliasForm(const PageRequest& request, const http::Params& params) {
    return SaveNewAliasForm(request, params).text;
}

}  // namespace pages
