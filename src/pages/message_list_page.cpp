// A mailbox's message list.
#include "pages/message_list_page.h"

#include <algorithm>
#include <optional>

#include "corvane/mailbox_figures.h"
#include "mail/mail_wrapper.h"
#include "pages/audit_record.h"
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

int RequestedPage(const http::Params& params, int page_count) {
    const auto page = text::ParseInt32(text::TrimView(http::ParamValue(params, "page")));
    return std::clamp(page.value_or(1), 1, std::max(page_count, 1));
}

struct ListLinks {
    std::string account;  // percent-encoded
    int page_count = 0;
};

void AppendPageLink(Html& html, const ListLinks& links, Markup text, int page, bool active) {
    if (!active) {
        html << "<span class=\"disabled\">" << text << "</span>";
        return;
    }
    html << "<a href=\"/?action=mailbox&amp;account=" << links.account
         << "&amp;service=messages&amp;page=" << page << "\">" << text << "</a>";
}

Html PagingLinks(const ListLinks& links, int page) {
    Html html("<p class=\"paging\">");
    AppendPageLink(html, links, "First", 1, page > 1);
    html << " | ";
    AppendPageLink(html, links, "Previous", page - 1, page > 1);
    html << " | Page " << page << " of " << std::max(links.page_count, 1) << " | ";
    AppendPageLink(html, links, "Next", page + 1, page < links.page_count);
    html << " | ";
    AppendPageLink(html, links, "Last", links.page_count, page < links.page_count);
    html << "</p>";
    return html;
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
    // Corvane numbers its message files upwards, so the newest come first by name.
    std::sort(entries.begin(), entries.end(),
              [](const platform::FolderEntry& a, const platform::FolderEntry& b) { return a.name > b.name; });

    const int count = static_cast<int>(entries.size());
    const ListLinks links{text::UrlEncode(access.Mailbox),
                          (count + kMessageListPageSize - 1) / kMessageListPageSize};
    const int page_number = RequestedPage(params, links.page_count);
    const int first = (page_number - 1) * kMessageListPageSize;
    const int last = std::min(first + kMessageListPageSize, count);

    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\">" << MailboxLinks(request, access.Mailbox)
         << "<H2>Messages: " << access.Mailbox << "</H2>";
    if (count == 0) {
        page << "<P><STRONG>No messages.</STRONG></P></TD></TR>" << PageEnd(request, access.Mailbox);
        return page;
    }
    // Senders and subjects tell as much about a mailbox as the messages do, for its owner to learn of.
    if (reads != nullptr && IsReadByAdministrator(request, access.Mailbox))
        reads->push_back({access.Mailbox,
                          "message list read: " + std::to_string(first + 1) + " to " + std::to_string(last)});
    page << "<p class=\"list-count\">Messages " << first + 1 << " to " << last << " of " << count << "</p>"
         << PagingLinks(links, page_number);

    const mail::MailLocale locale = MailLocaleOf(request);
    page << "<table class=\"message-list\"><thead><tr><th>From</th><th>Subject</th><th>Date</th><th>Size</th>"
            "<th>Attachments</th></tr></thead><tbody>";
    for (int i = first; i < last; ++i)
        AppendMessageRow(page, request, locale, access.Folder, links.account,
                         entries[static_cast<std::size_t>(i)]);
    page << "</tbody></table>" << PagingLinks(links, page_number) << "</TD></TR>"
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
