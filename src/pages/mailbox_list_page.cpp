// The administrator's mailbox list.
#include "pages/mailbox_list_page.h"

#include <algorithm>

#include "corvane/mailbox_summary.h"
#include "pages/list_search.h"
#include "pages/mailbox_size_text.h"
#include "pages/page_frame.h"
#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

Html AutoreplyText(const corvane::MailboxSummary& mailbox) {
    Html text;
    switch (mailbox.autoreply) {
        case corvane::AutoreplyState::kOff:
            text << "off";
            break;
        case corvane::AutoreplyState::kUntilCancelled:
            text << "on";
            break;
        case corvane::AutoreplyState::kDated:
            text << "from " << mailbox.dates.start << " to " << mailbox.dates.end;
            break;
    }
    return text;
}

Html ForwardingText(const corvane::ForwardSettings& forward) {
    Html text;
    if (forward.addresses.empty()) {
        text << "off";
        return text;
    }
    text << "to ";
    for (std::size_t i = 0; i < forward.addresses.size(); ++i) {
        if (i > 0) text << ", ";
        text << forward.addresses[i];
    }
    if (forward.delete_after) text << " (not kept)";
    return text;
}

void AppendRow(Html& table, const corvane::MailboxSummary& mailbox) {
    const std::string account = text::UrlEncode(mailbox.user.mailbox);
    table << "<tr><td>" << mailbox.user.mailbox << "</td><td>" << mailbox.user.full_name << "</td>";
    if (mailbox.folder_exists) {
        table << "<td class=\"number\">" << mailbox.figures.message_count << "</td><td class=\"number\">"
              << SizeText(mailbox.figures.total_bytes) << "</td><td>" << AutoreplyText(mailbox) << "</td><td>"
              << ForwardingText(mailbox.forward) << "</td>";
        table << "<td><a href=\"/?action=mailbox&amp;account=" << account << "\">Settings</a> "
              << "<a href=\"/?action=mailbox&amp;account=" << account
              << "&amp;service=messages\">Messages</a> "
              << "<a href=\"/?action=mailbox&amp;account=" << account
              << "&amp;service=readmail\">Read mail</a>"
              << "</td></tr>";
    } else {
        table << "<td colspan=\"5\">no mailbox folder</td></tr>";
    }
}

}  // namespace

Html BuildMailboxList(const PageRequest& request, const http::Params& params) {
    if (!request.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    const std::string search = SearchText(params);
    // Only the mailboxes found are summarised; every user is counted on the way.
    std::size_t all = 0;
    std::vector<corvane::MailboxSummary> mailboxes = corvane::SummariseMailboxes(
        request.corvane.machine.files, request.settings, [&](const corvane::UserEntry& user) {
            ++all;
            return MatchesSearch(search, {user.mailbox, user.full_name});
        });
    std::stable_sort(mailboxes.begin(), mailboxes.end(), [](const auto& a, const auto& b) {
        return text::ToUpper(a.user.mailbox) < text::ToUpper(b.user.mailbox);
    });

    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\"><H2>Mailboxes</H2>"
         << ListSearchForm("users", "mailbox-list", search);
    page << "<table class=\"mailbox-list\" id=\"mailbox-list\"><thead><tr><th>Mailbox</th><th>Full "
            "name</th><th>Messages</th><th>Size</th><th>Autoreply</th><th>Forwarding</th><th>Pages</th></tr>"
            "</thead><tbody>";
    for (const auto& mailbox : mailboxes)
        AppendRow(page, mailbox);
    page << "</tbody></table><p class=\"list-count\">" << mailboxes.size() << " of " << all
         << " mailboxes</p></TD></TR>";
    page << SectionSeparator() << BackRow(BackRowForm::kStatusPage) << "</TABLE>\r\n" << PageFrameClose();
    return page;
}

namespace {

RouteView BuildMailboxListView(const RouteCall& call, const ActOutcome&) {
    return {BuildMailboxList(call.request, call.params)};
}

constexpr Route kRoutes[] = {
    {.name = "mailbox list",
     .who = Who::kAdministrator,
     .action = "users",
     .changes = Changes::kNothing,
     .view = BuildMailboxListView},
};

}  // namespace

std::span<const Route> MailboxListRoutes() {
    return kRoutes;
}

}  // namespace pages
