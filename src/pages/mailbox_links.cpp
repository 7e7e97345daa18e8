// The links between one mailbox's pages.
#include "pages/mailbox_links.h"

#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

struct MailboxLink {
    Markup service;  // the link's "service" parameter, or none for the settings page itself
    Markup text;
    bool changes_password;
};
constexpr MailboxLink kMailboxLinks[] = {
    {"", "Mailbox", false},
    {"&amp;service=messages", "Messages", false},
    {"&amp;service=readmail", "Read mail", false},
    {"&amp;service=autoreply", "Autoreply", false},
    {"&amp;service=forward", "Forwarding", false},
    {"&amp;service=modpasswd", "Password", true},
    {"&amp;service=removelock", "Remove IMAP lock", false},
};

}  // namespace

bool IsPostmasterMailbox(const PageRequest& request, std::string_view mailbox) {
    return !request.settings.PostmasterName.empty() &&
           text::ToUpper(mailbox) == request.settings.PostmasterName;
}

Html MailboxLinks(const PageRequest& request, std::string_view mailbox) {
    Html links;
    // An owner's template has these links in its menu; the administrator's has none for one mailbox.
    if (request.current_user.empty() || !request.administrator) return links;
    const bool postmaster = IsPostmasterMailbox(request, mailbox);
    const std::string account = text::UrlEncode(mailbox);
    links << "<p class=\"mailbox-links\">";
    bool first = true;
    for (const MailboxLink& link : kMailboxLinks) {
        if (link.changes_password && postmaster) continue;
        if (!first) links << " | ";
        first = false;
        links << "<a href=\"/?action=mailbox&amp;account=" << account << link.service << "\">" << link.text
              << "</a>";
    }
    links << "</p>";
    return links;
}

}  // namespace pages
