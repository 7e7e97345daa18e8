// The access rule of the mailbox pages.
#include "pages/mailbox_access.h"

#include "corvane/password_file.h"
#include "pages/page_frame.h"
#include "text/html.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {

std::string MailboxAccess::RefusalText() const {
    switch (outcome) {
        case Outcome::kGranted:
            return {};
        case Outcome::kNameMissing:
            return "<P><STRONG>Mailbox name not given</STRONG></P>";
        case Outcome::kDenied:
        case Outcome::kMaildirDenied:
            return AccessDeniedText(AccessDeniedForm::kWithoutBackLink);
        case Outcome::kNotFound:
            return "<P><STRONG>Mailbox " + text::HtmlEscape(Mailbox) + " not found</STRONG></P>";
        case Outcome::kPasswordError:
            return "<P><STRONG>Password error for mailbox " + text::HtmlEscape(Mailbox) + "</STRONG></P>";
    }
    return {};
}

MailboxAccess CheckMailboxAccess(const PageRequest& request, const http::Params& params,
                                 const MailboxAccessOptions& options) {
    corvane::CorvaneContext& context = request.corvane;
    const corvane::CorvaneSettings& settings = request.settings;
    const std::string_view current_user = request.current_user;
    MailboxAccess access;
    access.Mailbox = text::Trim(text::CutTo(text::TrimView(http::ParamValue(params, "account")), 80));
    if (access.Mailbox.empty()) access.Mailbox = text::Trim(current_user);
    if (access.Mailbox.empty()) return access;

    // A full address names its local mailbox.
    const auto at = access.Mailbox.find('@');
    if (at != std::string::npos && at > 0) access.Mailbox.resize(at);

    if (!current_user.empty() && text::ToUpper(access.Mailbox) != text::ToUpper(current_user) &&
        !request.administrator) {
        access.outcome = MailboxAccess::Outcome::kDenied;
        return access;
    }

    if (options.after_owner_test) options.after_owner_test(access.Mailbox);
    if (!options.maildir.empty()) {
        if (!request.administrator) {
            access.outcome = MailboxAccess::Outcome::kMaildirDenied;
            return access;
        }
        access.Folder = options.maildir;
        access.outcome = MailboxAccess::Outcome::kGranted;
        return access;
    }
    if (settings.ShortMailboxNames && access.Mailbox.size() > 8) access.Mailbox.resize(8);

    // A name that is not one folder name reaches no folder, inside the mailbox root or outside it.
    const std::string folder = settings.MailboxRoot + access.Mailbox;
    if (settings.MailboxRoot.empty() || !text::IsOnePathComponent(access.Mailbox) ||
        !context.machine.files.FolderExists(folder)) {
        access.outcome = MailboxAccess::Outcome::kNotFound;
        return access;
    }

    if (current_user.empty()) {
        const std::string password = http::ParamValue(params, "password");
        const std::string own = corvane::GetMailboxPassword(context, settings, access.Mailbox);
        const bool opens = !password.empty() &&
                           ((!own.empty() && password == own) || (!settings.PostmasterPassword.empty() &&
                                                                  password == settings.PostmasterPassword));
        if (!opens) {
            access.outcome = MailboxAccess::Outcome::kPasswordError;
            return access;
        }
    }
    access.Folder = folder;
    access.outcome = MailboxAccess::Outcome::kGranted;
    return access;
}

}  // namespace pages
