// The one access rule of the mailbox pages and downloads.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

struct MailboxAccess {
    enum class Outcome {
        kGranted,
        kNameMissing,    // neither "account" nor an authenticated user
        kDenied,         // an authenticated user who is neither the owner nor the administrator
        kMaildirDenied,  // a folder named by somebody other than the administrator, or not inside
                         // the mailbox root
        kNotFound,       // no such mailbox folder
        kPasswordError,  // nobody authenticated and the "password" parameter does not open it
    };
    Outcome outcome = Outcome::kNameMissing;
    std::string Mailbox;  // the name as far as it was worked out
    std::string Folder;   // MailboxRoot + Mailbox once the folder was found, or the administrator's maildir
    // The mailbox whose folder Folder is, under which a read or change is audited: Mailbox, or for
    // a maildir the folder's first name below the mailbox root.
    std::string Owner;

    bool Granted() const { return outcome == Outcome::kGranted; }
    // The mailbox pages' text for a refusal (the name escaped); empty when granted.
    Html RefusalText() const;
    // The title of the page that refuses: "Access denied", "Mailbox not found" and so on.
    std::string_view RefusalTitle() const;
};

struct MailboxAccessOptions {
    // The mailbox named instead of the "account" parameter (an owner's own, whatever they ask for).
    std::optional<std::string_view> account = std::nullopt;
    // A mailbox folder named directly, such as one that is not in the user list: the
    // administrator's is taken without the folder and password tests when, links resolved, it lies
    // below the mailbox root; anybody else's, and any other, is refused.
    std::string_view maildir = {};
    // Told the mailbox name once the owner and administrator test has passed, before the name is
    // cut to eight characters.
    std::function<void(std::string_view mailbox)> after_owner_test = {};
};

MailboxAccess CheckMailboxAccess(const PageRequest& request, const http::Params& params,
                                 const MailboxAccessOptions& options = {});

}  // namespace pages
