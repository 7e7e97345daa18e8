// The account and alias forms.
#include "pages/account_forms.h"

#include "corvane/alias_file.h"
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

// The checks both password fields share; empty when the password may be taken.
Html PasswordRefusal(std::string_view password) {
    if (password.size() > kMaxPassword)
        return UnableToSave("Password must not exceed 48 characters in length.");
    if (password.empty()) return UnableToSave("Password must not be blank.");
    return {};
}

}  // namespace

Html HandlePasswordForm(const PageRequest& request, const http::Params& params, std::string_view mailbox) {
    const std::string password = Field(params, "accountpasswd");
    if (text::ToUpper(mailbox) == request.settings.PostmasterName)
        return UnableToSave("Not allowed to change Postmaster password.");
    if (Html refusal = UnstorableTextRefusal(request, params, {kPasswordField}); !refusal.empty())
        return refusal;
    if (Html refusal = PasswordRefusal(password); !refusal.empty()) return refusal;
    return Html(corvane::ChangeMailboxPassword(request.corvane, request.settings, mailbox, password)
                    ? Markup("<H3>Password has been changed.</H3>")
                    : Markup("<font color=\"red\">Password update has failed.</font><BR>"));
}

Html HandleNewUserForm(const PageRequest& request, const http::Params& params) {
    const std::string account = Field(params, "accountname");
    const std::string full_name = Field(params, "fullname");
    const std::string password = Field(params, "accountpasswd");
    if (text::ToUpper(account) == request.settings.PostmasterName)
        return UnableToSave("Postmaster account already exists.");
    if (Html refusal = UnstorableTextRefusal(
            request, params,
            {{"accountname", "The mailbox name"}, {"fullname", "The full name"}, kPasswordField});
        !refusal.empty())
        return refusal;
    if (full_name.empty() || account.empty()) return UnableToSave("Please enter username and full name!");
    if (Html refusal = PasswordRefusal(password); !refusal.empty()) return refusal;
    if (!corvane::CreateUser(request.corvane, request.settings, account, full_name, password,
                             request.current_user)) {
        return UnableToSave("Failed to create new user.");
    }
    Html created("<H3>New user <U>");
    created << account << "</U> created.</H3><BR>";
    return created;
}

Html HandleNewAliasForm(const PageRequest& request, const http::Params& params) {
    const std::string alias = Field(params, "alias");
    const std::string address = Field(params, "realaddress");
    if (Html refusal = UnstorableTextRefusal(request, params,
                                             {{"alias", "The alias"}, {"realaddress", "The real address"}});
        !refusal.empty())
        return refusal;
    if (alias.size() > corvane::kAliasFieldSize || address.size() > corvane::kAliasFieldSize)
        return UnableToSave("Max length for alias and real address is 180 chars!");
    if (alias.empty() || address.empty()) return UnableToSave("Please enter alias and real address!");
    // Corvane's command reads the alias up to the first bar; one inside it would name another alias.
    if (alias.find('|') != std::string::npos) return UnableToSave("An alias cannot hold a vertical bar.");

    corvane::TPipeClientWrapper* pipe = request.corvane.pipe;
    if (pipe != nullptr && pipe->Connected()) {
        const auto id = corvane::TPipeClientWrapper::NewRequestId();
        pipe->SendCommand(corvane::kCommandAlias, id, alias + "|" + address);
        Html reply;
        reply << pipe->WaitReply(id) << "<BR>";
        return reply;
    }
    if (!corvane::CreateAlias(request.corvane, request.settings, alias, address))
        return UnableToSave("Failed to create alias.");
    Html created("<H3>New alias <U>");
    created << alias << "</U> created.</H3><BR>";
    return created;
}

}  // namespace pages
