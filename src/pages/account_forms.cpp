// The account and alias forms.
#include "pages/account_forms.h"

#include "corvane/alias_file.h"
#include "corvane/aliases.h"
#include "corvane/command_pipe.h"
#include "corvane/users.h"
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
            Html sent("<H3>Password change ");
            sent << corvane::kSentNotConfirmed << ".</H3>";
            return SaveOutcome::Done(
                std::move(sent),
                AuditNote{std::string(mailbox), "password change sent to Corvane, not confirmed"});
        }
        case corvane::ChangeOutcome::kDone:
            break;
    }
    return SaveOutcome::Done(Html("<H3>Password has been changed.</H3>"),
                             AuditNote{std::string(mailbox), "password changed"});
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
            Html sent("<H3>New user <U>");
            sent << account << "</U> " << corvane::kSentNotConfirmed << ".</H3><BR>";
            return SaveOutcome::Done(std::move(sent),
                                     AuditNote{account, "user sent to Corvane, not confirmed: " + full_name});
        }
        case corvane::ChangeOutcome::kDone:
            break;
    }
    Html created("<H3>New user <U>");
    created << account << "</U> created.</H3><BR>";
    return SaveOutcome::Done(std::move(created), AuditNote{account, "user created: " + full_name});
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

    const corvane::AliasOutcome outcome =
        corvane::AddAlias(request.corvane, request.settings, alias, address);
    if (outcome.sent_to_corvane) {
        Html reply;
        if (outcome.reply) {
            reply << *outcome.reply << "<BR>";
        } else {
            reply << "<H3>New alias <U>" << alias << "</U> " << corvane::kSentNotConfirmed << ".</H3><BR>";
        }
        return SaveOutcome::Done(
            std::move(reply),
            AuditNote{"", "alias sent to Corvane: " + alias + " for " + address +
                              (outcome.reply ? ", reply: " + *outcome.reply : ", not confirmed")});
    }
    // An alias already in the file is the usual cause.
    if (!outcome.created) return SaveOutcome::Refused(UnableToSave("Failed to create alias."));
    Html created("<H3>New alias <U>");
    created << alias << "</U> created.</H3><BR>";
    return SaveOutcome::Done(std::move(created),
                             AuditNote{"", "alias created: " + alias + " for " + address});
}

Html HandleNewUserForm(const PageRequest& request, const http::Params& params) {
    return SaveNewUserForm(request, params).text;
}

Html HandleNewAliasForm(const PageRequest& request, const http::Params& params) {
    return SaveNewAliasForm(request, params).text;
}

}  // namespace pages
