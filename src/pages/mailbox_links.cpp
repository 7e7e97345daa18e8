// The links between one mailbox's pages.
#include "pages/mailbox_links.h"

#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

struct MailboxLink {
    std::string_view service;  // the link's "service" parameter, or none for the settings page itself
    Markup text;
    bool changes_password;
};
constexpr MailboxLink kMailboxLinks[] = {
    {"", "Mailbox", false},
    {"messages", "Messages", false},
    {"readmail", "Read mail", false},
    {"autoreply", "Autoreply", false},
    {"forward", "Forwarding", false},
    {"modpasswd", "Password", true},
    {"removelock", "IMAP lock", false},
};

}  // namespace

bool IsPostmasterMailbox(const PageRequest& request, std::string_view mailbox) {
    return !request.settings.PostmasterName.empty() &&
           text::ToUpper(mailbox) == request.settings.PostmasterName;
}

bool IsOwnerOf(const PageRequest& request, std::string_view mailbox) {
    return !request.current_user.empty() && text::ToUpper(mailbox) == text::ToUpper(request.current_user);
}

std::string MailboxPageAddress(const PageRequest& request, std::string_view mailbox,
                               std::string_view service) {
    std::string address = "/?action=mailbox";
    if (request.administrator || !IsOwnerOf(request, mailbox))
        address += "&account=" + text::UrlEncode(mailbox);
    if (!service.empty()) address += "&service=" + std::string(service);
    return address;
}

Html MailboxLinks(const PageRequest& request, std::string_view mailbox, std::string_view current_service) {
    Html links;
    // An owner's template has these links in its menu; the administrator's has none for one mailbox.
    if (request.current_user.empty() || !request.administrator) return links;
    const bool postmaster = IsPostmasterMailbox(request, mailbox);
    links << "<nav class=\"mailbox-links\" aria-label=\"This mailbox\">";
    bool first = true;
    for (const MailboxLink& link : kMailboxLinks) {
        if (link.changes_password && postmaster) continue;
        if (!first) links << " | ";
        first = false;
        links << "<a href=\"" << MailboxPageAddress(request, mailbox, link.service) << "\""
              << (link.service == current_service ? Markup(" aria-current=\"page\"") : Markup("")) << ">"
              << link.text << "</a>";
    }
    links << "</nav>";
    return links;
}

BackLink MailboxBackLink(const PageRequest& request, std::string_view mailbox) {
    if (request.administrator) return {"Back to the mailbox list", "/?action=users"};
    return {"Back to your mailbox", MailboxPageAddress(request, mailbox)};
}

}  // namespace pages
