// The access rule of the mailbox pages.
#include "pages/mailbox_access.h"

#include <optional>

#include "corvane/password_file.h"
#include "pages/page_frame.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {

Html MailboxAccess::RefusalText() const {
    Html text;
    switch (outcome) {
        case Outcome::kGranted:
            break;
        case Outcome::kNameMissing:
            text << "<P><STRONG>Mailbox name not given.</STRONG></P>";
            break;
        case Outcome::kDenied:
        case Outcome::kMaildirDenied:
            text << AccessDeniedText(AccessDeniedForm::kWithoutBackLink);
            break;
        case Outcome::kNotFound:
            text << "<P><STRONG>Mailbox " << Mailbox << " not found.</STRONG></P>";
            break;
        case Outcome::kPasswordError:
            text << "<P><STRONG>The password for mailbox " << Mailbox << " is wrong.</STRONG></P>";
            break;
    }
    return text;
}

std::string_view MailboxAccess::RefusalTitle() const {
    switch (outcome) {
        case Outcome::kGranted:
            break;
        case Outcome::kNameMissing:
            return "Mailbox name not given";
        case Outcome::kDenied:
        case Outcome::kMaildirDenied:
            return kAccessDeniedTitle;
        case Outcome::kNotFound:
            return "Mailbox not found";
        case Outcome::kPasswordError:
            return "Wrong password";
    }
    return {};
}

namespace {

// The mailbox whose folder the named folder is or lies in: its first name below the mailbox root,
// links resolved and letter case compared as the file system compares names. Nothing for a folder
// elsewhere, or for the root itself, which is nobody's.
std::optional<std::string> OwnerOfFolder(const platform::Files& files, std::string_view mailbox_root,
                                         std::string_view folder) {
    if (mailbox_root.empty() || !files.FolderExists(folder)) return std::nullopt;
    const auto place = files.ResolveInside(mailbox_root, folder);
    if (!place) return std::nullopt;
    const std::size_t depth = text::PathComponents(place->folder).size();
    const auto names = text::PathComponents(place->path);
    if (names.size() <= depth) return std::nullopt;
    return std::string(names[depth]);
}

}  // namespace

MailboxAccess CheckMailboxAccess(const PageRequest& request, const http::Params& params,
                                 const MailboxAccessOptions& options) {
    corvane::CorvaneContext& context = request.corvane;
    const corvane::CorvaneSettings& settings = request.settings;
    const std::string_view current_user = request.current_user;
    MailboxAccess access;
    const std::string account =
        options.account ? std::string(*options.account) : http::ParamValue(params, "account");
    access.Mailbox = text::Trim(text::CutTo(text::TrimView(account), 80));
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
        const auto owner = request.administrator
                               ? OwnerOfFolder(context.machine.files, settings.MailboxRoot, options.maildir)
                               : std::nullopt;
        if (!owner) {
            access.outcome = MailboxAccess::Outcome::kMaildirDenied;
            return access;
        }
        access.Folder = options.maildir;
        access.Owner = *owner;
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
    access.Owner = access.Mailbox;
    access.outcome = MailboxAccess::Outcome::kGranted;
    return access;
}

}  // namespace pages
