// The account and alias forms.
#include "pages/account_forms.h"

#include <algorithm>

#include "corvane/alias_file.h"
#include "corvane/aliases.h"
#include "corvane/command_pipe.h"
#include "corvane/mailbox_settings_files.h"
#include "corvane/password_file.h"
#include "corvane/user_list.h"
#include "corvane/users.h"
#include "pages/page_frame.h"
#include "pages/unstorable_text.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxField = 255;
constexpr std::size_t kMaxPassword = 48;
constexpr StoredField kPasswordField{"accountpasswd", "The password", true};

std::string Field(const http::Params& params, std::string_view name) {
    return text::CutTo(text::TrimView(http::ParamValue(params, name)), kMaxField);
}

// The checks both password forms share; not refused when the password may be taken. The second
// field, where a form has it, must say the same; a script that sends the password once is taken
// at its word.
SaveOutcome PasswordRefusal(const http::Params& params, std::string_view password) {
    if (password.size() > kMaxPassword)
        return SaveOutcome::Refused(UnableToSave("Password must not exceed 48 characters in length."),
                                    kPasswordField.name);
    if (password.empty())
        return SaveOutcome::Refused(UnableToSave("Password must not be blank."), kPasswordField.name);
    if (http::HasParam(params, kPasswordAgainField) && Field(params, kPasswordAgainField) != password)
        return SaveOutcome::Refused(
            UnableToSave("The two passwords are not the same: type the new one twice."), kPasswordAgainField);
    return {};
}

// The characters Corvane's mailbox folders and addresses take.
bool IsMailboxNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

bool IsUser(const PageRequest& request, std::string_view name) {
    for (const auto& user : corvane::ReadUserList(request.corvane.machine.files, request.settings)) {
        if (text::EqualsIgnoreCase(user.mailbox, name)) return true;
    }
    return false;
}

// A user of the user list, or a mailbox folder without one, has the name already.
bool MailboxExists(const PageRequest& request, std::string_view name) {
    if (IsUser(request, name)) return true;
    const std::string folder = corvane::MailboxFolderName(request.settings, name);
    return !request.settings.MailboxRoot.empty() && text::IsOnePathComponent(folder) &&
           request.corvane.machine.files.FolderExists(request.settings.MailboxRoot + folder);
}

bool AliasExists(const PageRequest& request, std::string_view alias) {
    std::vector<std::string> lines;
    std::string bytes;
    std::string error;
    if (request.settings.AliasFile.empty()) return false;
    corvane::ReadAliasFile(request.corvane.machine.files, request.settings.AliasFile, lines, bytes, error);
    for (const auto& line : lines) {
        if (text::EqualsIgnoreCase(text::SplitAt(line, '=').before, alias)) return true;
    }
    return false;
}

}  // namespace

SaveOutcome AliasTargetRefusal(const PageRequest& request, std::string_view address) {
    if (corvane::IsForwardingAddress(address) || IsUser(request, address)) return {};
    Html reason;
    reason << address << Markup(" is neither an address (name@domain) nor a mailbox of this server.");
    return SaveOutcome::Refused(UnableToSave(reason), "realaddress");
}

SaveOutcome AliasFieldsRefusal(const PageRequest& request, const http::Params& params) {
    const std::string alias = Field(params, "alias");
    const std::string address = Field(params, "realaddress");
    if (SaveOutcome refusal = UnstorableTextRefusal(
            request, params, {{"alias", "The alias"}, {"realaddress", "The real address"}});
        refusal.refused)
        return refusal;
    if (alias.size() > corvane::kAliasFieldSize || address.size() > corvane::kAliasFieldSize)
        return SaveOutcome::Refused(
            UnableToSave("An alias and its real address hold at most 180 characters each."),
            alias.size() > corvane::kAliasFieldSize ? "alias" : "realaddress");
    if (alias.empty() || address.empty())
        return SaveOutcome::Refused(UnableToSave("Enter both the alias and its real address."),
                                    alias.empty() ? "alias" : "realaddress");
    // Corvane's command reads the alias up to the first bar; one inside it would name another alias.
    if (alias.find('|') != std::string::npos)
        return SaveOutcome::Refused(UnableToSave("An alias cannot hold a vertical bar."), "alias");
    return AliasTargetRefusal(request, address);
}

SaveOutcome SavePasswordForm(const PageRequest& request, const http::Params& params,
                             std::string_view mailbox) {
    const std::string password = Field(params, "accountpasswd");
    if (text::ToUpper(mailbox) == request.settings.PostmasterName)
        return SaveOutcome::Refused(UnableToSave("Not allowed to change Postmaster password."));
    if (SaveOutcome refusal = UnstorableTextRefusal(request, params, {kPasswordField}); refusal.refused)
        return refusal;
    if (SaveOutcome refusal = PasswordRefusal(params, password); refusal.refused) return refusal;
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
        return SaveOutcome::Refused(UnableToSave("Enter both the mailbox name and the full name."),
                                    account.empty() ? "accountname" : "fullname");
    if (!std::all_of(account.begin(), account.end(), IsMailboxNameCharacter)) {
        Html reason;
        reason << "A mailbox name holds only letters, digits, \".\", \"-\" and \"_\", and \"" << account
               << "\" holds others.";
        return SaveOutcome::Refused(UnableToSave(reason), "accountname");
    }
    if (MailboxExists(request, account)) {
        Html reason;
        reason << "A user named " << account << " already exists.";
        return SaveOutcome::Refused(UnableToSave(reason), "accountname");
    }
    if (SaveOutcome refusal = PasswordRefusal(params, password); refusal.refused) return refusal;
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
    if (SaveOutcome refusal = AliasFieldsRefusal(request, params); refusal.refused) return refusal;
    if (AliasExists(request, alias)) {
        Html reason;
        reason << "An alias named " << alias << " already exists.";
        return SaveOutcome::Refused(UnableToSave(reason), "alias");
    }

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
