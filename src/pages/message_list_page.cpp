// A mailbox's message list.
#include "pages/message_list_page.h"

#include <algorithm>
#include <optional>

#include "corvane/mailbox_figures.h"
#include "mail/mail_wrapper.h"
#include "pages/audit_record.h"
#include "pages/list_paging.h"
#include "pages/list_search.h"
#include "pages/mailbox_access.h"
#include "pages/mailbox_links.h"
#include "pages/page_frame.h"
#include "text/html.h"
#include "text/text.h"

namespace pages {
namespace {

Html PageEnd(const PageRequest& request, std::string_view mailbox) {
    Html end(SectionSeparator());
    end << BackRow(MailboxBackLink(request, mailbox)) << "</TABLE>\r\n" << PageFrameClose();
    return end;
}

// Date and size are the folder listing's, free; sender and subject need every message's header.
constexpr ListColumn kColumns[] = {
    {"from", "From", false}, {"subject", "Subject", false}, {"date", "Date", true},
    {"size", "Size", true},  {"", "Attachments", false},
};

// A list that sorts or searches by sender or subject reads this much of each message at most, so
// a mailbox of 20,000 costs at most 20,000 opens and 160 MiB read, whatever its messages hold.
constexpr std::uint64_t kListedHeaderBytes = 8 * 1024;

struct ListedMessage {
    platform::FolderEntry file;
    std::string from;  // in upper case, for the order and the search; empty unless they need it
    std::string subject;
};

bool NeedsHeaders(const ListView& view, std::string_view search) {
    return !search.empty() || view.sort == "from" || view.sort == "subject";
}

void ReadSenderAndSubject(const PageRequest& request, const mail::MailLocale& locale,
                          const std::string& folder, ListedMessage& listed) {
    mail::TMailWrapper message(request.corvane.machine.files, locale);
    message.MessageFile = folder + "\\" + listed.file.name;
    try {
        message.LoadHeaderWithin(kListedHeaderBytes);
    } catch (const std::exception&) {
        return;  // its row says it cannot be read
    }
    listed.from = text::ToUpper(message.From());
    listed.subject = text::ToUpper(message.Subject());
}

// Corvane numbers its message files upwards, so by name is the order they came in; ties of the
// other columns go newest first whichever way the column goes.
bool Before(const ListedMessage& a, const ListedMessage& b, const ListView& view) {
    const auto newer = [&] { return a.file.name > b.file.name; };
    const auto by = [&](const auto& key_a, const auto& key_b) {
        if (key_a != key_b) return view.descending ? key_b < key_a : key_a < key_b;
        return newer();
    };
    if (view.sort == "from") return by(a.from, b.from);
    if (view.sort == "subject") return by(a.subject, b.subject);
    if (view.sort == "size") return by(a.file.size, b.file.size);
    return view.descending ? newer() : a.file.name < b.file.name;
}

void AppendMessageRow(Html& table, const PageRequest& request, const mail::MailLocale& locale,
                      const std::string& folder, const std::string& account,
                      const platform::FolderEntry& file) {
    const std::string open =
        "/?action=mailbox&account=" + account + "&service=readmail&msgid=" + text::UrlEncode(file.name);
    mail::TMailWrapper message(request.corvane.machine.files, locale);
    message.MessageFile = folder + "\\" + file.name;
    // Only what the row shows is read, so a message of any size costs no more than a small one;
    // the size is the folder listing's.
    std::optional<std::size_t> attachments;
    try {
        message.LoadHeader();
        attachments = message.CountAttachments();
    } catch (const std::exception&) {
        table << "<tr><td colspan=\"3\"><a href=\"" << open
              << "\">Error when attempting to read message</a></td>"
              << "<td class=\"number\">" << file.size << "</td><td></td></tr>";
        return;
    }
    const std::string subject = message.Subject();
    // The message's texts are in the pages' charset already.
    table << "<tr><td>" << PageCharsetText{message.From()} << "</td><td><a href=\"" << open << "\">"
          << (subject.empty() ? PageCharsetText{"(no subject)"} : PageCharsetText{subject}) << "</a></td><td>"
          << PageCharsetText{message.Date()} << "</td><td class=\"number\">" << file.size
          << "</td><td class=\"number\">";
    if (attachments && *attachments > 0) table << *attachments;
    table << "</td></tr>";
}

}  // namespace

Html BuildMessageList(const PageRequest& request, const http::Params& params, std::vector<AuditNote>* reads) {
    return BuildMessageList(request, params, CheckMailboxAccess(request, params), reads);
}

Html BuildMessageList(const PageRequest& request, const http::Params& params, const MailboxAccess& access,
                      std::vector<AuditNote>* reads) {
    if (!access.Granted()) {
        Html refusal = access.RefusalText();
        refusal << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n" << PageFrameClose();
        return refusal;
    }
    const platform::Files& files = request.corvane.machine.files;
    std::vector<platform::FolderEntry> entries = files.ListFolder(access.Folder).ValueOr({});
    std::erase_if(entries,
                  [](const platform::FolderEntry& entry) { return !corvane::IsListedMessage(entry); });
    const int all = static_cast<int>(entries.size());
    const std::string search = SearchText(params);
    const ListView view = ListViewOf(params, kColumns, "date");
    const mail::MailLocale locale = MailLocaleOf(request);

    std::vector<ListedMessage> listed;
    listed.reserve(entries.size());
    for (auto& entry : entries) {
        listed.push_back({std::move(entry), {}, {}});
        if (NeedsHeaders(view, search)) ReadSenderAndSubject(request, locale, access.Folder, listed.back());
    }
    // MatchesSearch compares in upper case too.
    std::erase_if(listed, [&search](const ListedMessage& message) {
        return !MatchesSearch(search, {message.from, message.subject});
    });
    std::sort(listed.begin(), listed.end(),
              [&view](const ListedMessage& a, const ListedMessage& b) { return Before(a, b, view); });

    const int count = static_cast<int>(listed.size());
    const Paging paging = PagingOf(count, view.page, kMessageListPageSize);
    const std::string account = text::UrlEncode(access.Mailbox);
    const std::string address = "/?action=mailbox&account=" + account + "&service=messages" +
                                (search.empty() ? "" : "&search=" + text::UrlEncode(search));

    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\">" << MailboxLinks(request, access.Mailbox)
         << "<H2>Messages: " << access.Mailbox << "</H2>";
    if (all == 0) {
        page << "<P><STRONG>No messages.</STRONG></P></TD></TR>" << PageEnd(request, access.Mailbox);
        return page;
    }
    page << ListSearchForm("mailbox", "message-list", search,
                           {{"account", access.Mailbox}, {"service", "messages"}});
    page << "<p class=\"list-count\" id=\"message-list-count\">";
    if (search.empty()) {
        page << "Messages " << paging.first + 1 << " to " << paging.last << " of " << count;
    } else {
        page << count << " of " << all
             << (all == 1 ? Markup(" message holds \"") : Markup(" messages hold \"")) << search << "\"";
        if (paging.page_count > 1) page << ", " << paging.first + 1 << " to " << paging.last << " shown";
    }
    page << "</p>";
    if (count == 0) {
        page << "</TD></TR>" << PageEnd(request, access.Mailbox);
        return page;
    }
    // Senders and subjects tell as much about a mailbox as the messages do, for its owner to learn of.
    if (reads != nullptr && IsReadByAdministrator(request, access.Mailbox))
        reads->push_back({access.Mailbox, "message list read: " + std::to_string(paging.first + 1) + " to " +
                                              std::to_string(paging.last)});
    const std::string paged = SortedAddress(address, view);
    page << PagingLinks(paged, paging);
    page << "<table class=\"message-list\" id=\"message-list\""
         << (paging.page_count == 1 ? Markup(" data-whole") : Markup("")) << ">"
         << SortableHead(kColumns, view, address) << "<tbody>";
    for (int i = paging.first; i < paging.last; ++i)
        AppendMessageRow(page, request, locale, access.Folder, account,
                         listed[static_cast<std::size_t>(i)].file);
    page << "</tbody></table>" << PagingLinks(paged, paging) << "</TD></TR>"
         << PageEnd(request, access.Mailbox);
    return page;
}

namespace {

MailboxAccess ListedMailbox(const PageRequest& request, const http::Params& params) {
    return CheckMailboxAccess(request, params);
}

RouteView MessageListView(const RouteCall& call, const ActOutcome&) {
    RouteView view;
    const MailboxAccess& access = *call.mailbox;
    view.html = BuildMessageList(call.request, call.params, access, &view.reads);
    if (!access.Granted()) {
        view.title << access.RefusalTitle();
    } else if (IsOwnerOf(call.request, access.Mailbox) && !call.request.administrator) {
        view.title << "Messages";
    } else {
        view.title << "Messages of " << access.Mailbox;
    }
    view.menu = "/?action=mailbox&amp;service=messages";
    return view;
}

constexpr Route kRoutes[] = {
    {.name = "message list",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "messages",
     .changes = Changes::kNothing,
     .audits = {.reads_of_others = true},
     .mailbox = ListedMailbox,
     .view = MessageListView},
};

}  // namespace

std::span<const Route> MessageListRoutes() {
    return kRoutes;
}

}  // namespace pages
