// The administrator's mailbox list.
#include "pages/mailbox_list_page.h"

#include <algorithm>
#include <tuple>

#include "corvane/mailbox_summary.h"
#include "pages/form_dates.h"
#include "pages/list_paging.h"
#include "pages/list_search.h"
#include "pages/mailbox_size_text.h"
#include "pages/page_frame.h"
#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr ListColumn kColumns[] = {
    {"mailbox", "Mailbox", false}, {"name", "Full name", false},      {"messages", "Messages", true},
    {"size", "Size", true},        {"autoreply", "Autoreply", false}, {"forwarding", "Forwarding", false},
    {"", "Pages", false},
};

// Whether the order needs the mailboxes' folders and files, which the user list alone does not tell.
bool SortsByFiles(std::string_view sort) {
    return sort != "mailbox" && sort != "name";
}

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
            text << "from " << ShownDate(mailbox.dates.start) << " to " << ShownDate(mailbox.dates.end);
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
        text << CutText(forward.addresses[i]);
    }
    if (forward.delete_after) text << " (not kept)";
    return text;
}

void AppendRow(Html& table, const corvane::MailboxSummary& mailbox) {
    const std::string settings = "/?action=mailbox&account=" + text::UrlEncode(mailbox.user.mailbox);
    table << "<tr><th scope=\"row\" data-label=\"Mailbox\"><a href=\"" << settings << "\">"
          << CutText(mailbox.user.mailbox, false) << "</a></th><td data-label=\"Full name\">"
          << CutText(mailbox.user.full_name) << "</td>";
    if (mailbox.folder_exists) {
        table << "<td class=\"number\" data-label=\"Messages\">" << mailbox.figures.message_count
              << "</td><td class=\"number\" data-label=\"Size\">" << SizeText(mailbox.figures.total_bytes)
              << "</td><td data-label=\"Autoreply\">" << AutoreplyText(mailbox)
              << "</td><td data-label=\"Forwarding\">" << ForwardingText(mailbox.forward) << "</td>";
        table << "<td data-label=\"Pages\"><a href=\"" << settings << "\">Settings</a> <a href=\""
              << settings + "&service=messages"
              << "\">Messages</a> <a href=\"" << settings + "&service=readmail"
              << "\">Read mail</a></td></tr>";
    } else {
        table << "<td colspan=\"5\">No mailbox folder.</td></tr>";
    }
}

// The order of the list's rows: by the column, either way, and ties by mailbox name, always ascending.
bool Before(const corvane::MailboxSummary& a, const corvane::MailboxSummary& b, const ListView& view) {
    const auto key = [&view](const corvane::MailboxSummary& mailbox) {
        std::string text_key;
        std::uint64_t number = 0;
        if (view.sort == "name") text_key = text::ToUpper(mailbox.user.full_name);
        if (view.sort == "messages") number = static_cast<std::uint64_t>(mailbox.figures.message_count);
        if (view.sort == "size") number = mailbox.figures.total_bytes;
        if (view.sort == "autoreply") {
            number = static_cast<std::uint64_t>(mailbox.autoreply);
            text_key = mailbox.dates.start;
        }
        if (view.sort == "forwarding" && !mailbox.forward.addresses.empty())
            text_key = text::ToUpper(mailbox.forward.addresses.front());
        return std::make_tuple(number, std::move(text_key));
    };
    const auto key_a = key(a);
    const auto key_b = key(b);
    if (key_a != key_b) return view.descending ? key_b < key_a : key_a < key_b;
    const std::string name_a = text::ToUpper(a.user.mailbox);
    const std::string name_b = text::ToUpper(b.user.mailbox);
    return view.sort == "mailbox" && view.descending ? name_b < name_a : name_a < name_b;
}

}  // namespace

Html BuildMailboxList(const PageRequest& request, const http::Params& params) {
    if (!request.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    const platform::Files& files = request.corvane.machine.files;
    const std::string search = SearchText(params);
    const ListView view = ListViewOf(params, kColumns, "mailbox");
    std::vector<corvane::UserEntry> users = corvane::ReadUserList(files, request.settings);
    const std::size_t all = users.size();
    std::erase_if(users, [&search](const corvane::UserEntry& user) {
        return !MatchesSearch(search, {user.mailbox, user.full_name});
    });

    // Only an order by what the folders hold reads every folder; by the names only the page's are read.
    std::vector<corvane::MailboxSummary> mailboxes;
    const auto summarise = [&](corvane::UserEntry user) {
        if (SortsByFiles(view.sort))
            return corvane::SummariseMailbox(files, request.settings, std::move(user));
        corvane::MailboxSummary named;
        named.user = std::move(user);
        return named;
    };
    for (auto& user : users)
        mailboxes.push_back(summarise(std::move(user)));
    std::stable_sort(mailboxes.begin(), mailboxes.end(),
                     [&view](const auto& a, const auto& b) { return Before(a, b, view); });
    const Paging paging = PagingOf(static_cast<int>(mailboxes.size()), view.page, kMailboxesPerPage);

    const std::string address =
        "/?action=users" + (search.empty() ? "" : "&search=" + text::UrlEncode(search));
    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\">" << ListSearchForm("users", "mailbox-list", search);
    page << "<p class=\"list-count\" id=\"mailbox-list-count\">";
    if (search.empty()) {
        page << all << (all == 1 ? Markup(" mailbox") : Markup(" mailboxes"));
    } else {
        page << mailboxes.size() << " of " << all << " mailboxes hold \"" << search << "\"";
    }
    if (paging.page_count > 1) page << ", " << paging.first + 1 << " to " << paging.last << " shown";
    page << "</p>";
    if (paging.page_count > 1) page << PagingLinks(SortedAddress(address, view), paging);
    page << "<table class=\"list mailbox-list\" id=\"mailbox-list\""
         << (paging.page_count == 1 ? Markup(" data-whole") : Markup("")) << ">"
         << SortableHead(kColumns, view, address) << "<tbody>";
    for (int i = paging.first; i < paging.last; ++i) {
        corvane::MailboxSummary& mailbox = mailboxes[static_cast<std::size_t>(i)];
        if (!SortsByFiles(view.sort))
            mailbox = corvane::SummariseMailbox(files, request.settings, std::move(mailbox.user));
        AppendRow(page, mailbox);
    }
    page << "</tbody></table>";
    if (paging.page_count > 1) page << PagingLinks(SortedAddress(address, view), paging);
    page << "</TD></TR>";
    page << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n" << PageFrameClose();
    return page;
}

namespace {

RouteView BuildMailboxListView(const RouteCall& call, const ActOutcome&) {
    return {BuildMailboxList(call.request, call.params)};
}

constexpr Route kRoutes[] = {
    {.name = "mailbox list",
     .who = Who::kAdministrator,
     .title = "Mailboxes",
     .menu = "/?action=users",
     .action = "users",
     .changes = Changes::kNothing,
     .view = BuildMailboxListView},
};

}  // namespace

std::span<const Route> MailboxListRoutes() {
    return kRoutes;
}

}  // namespace pages
