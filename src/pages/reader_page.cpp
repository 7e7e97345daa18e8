// The mailbox reader page.
#include "pages/reader_page.h"

#include <memory>
#include <vector>

#include "corvane/mailbox_figures.h"
#include "mail/mail_wrapper.h"
#include "pages/audit_record.h"
#include "pages/mailbox_access.h"
#include "pages/mailbox_links.h"
#include "pages/mailbox_size_text.h"
#include "pages/message_view.h"
#include "pages/page_frame.h"
#include "pages/rendered_message_cache.h"
#include "text/html.h"
#include "text/path_component.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxFileName = 20;

Html PageEnd(const PageRequest& request, std::string_view mailbox) {
    Html end(SectionSeparator());
    end << BackRow(MailboxBackLink(request, mailbox)) << "</TABLE>\r\n" << PageFrameClose();
    return end;
}

Html HiddenField(Markup name, std::string_view value) {
    Html field;
    field << "<input type=\"hidden\" name=\"" << name << "\" value=\"" << value << "\">";
    return field;
}

// The show/hide switch between the short header block and the raw one.
Html HeaderSwitch(std::string_view id) {
    Html html;
    html << "<a href=\"#" << id << "\" onClick=\"javascript: hdr=document.getElementById('f" << id
         << "'); hdr.style.display='block'; hdr=document.getElementById('s" << id
         << "'); hdr.style.display='none';\">show</a>/"
         << "<a href=\"#" << id << "\" onClick=\"javascript: hdr=document.getElementById('f" << id
         << "'); hdr.style.display='none';hdr=document.getElementById('s" << id
         << "'); hdr.style.display='block';\">hide</a><BR>";
    return html;
}

// First, previous, next and last of the mailbox's messages, from the one shown (at `shown`).
Html MessagePaging(const PageRequest& request, std::string_view mailbox,
                   const std::vector<const platform::FolderEntry*>& messages, int shown) {
    const auto link = [&](Markup text, int at, bool active) {
        Html html;
        if (!active) {
            html << "<span class=\"disabled\">" << text << "</span>";
            return html;
        }
        html << "<a href=\""
             << MailboxPageAddress(request, mailbox, "readmail") +
                    "&msgid=" + text::UrlEncode(messages[static_cast<std::size_t>(at)]->name)
             << "\">" << text << "</a>";
        return html;
    };
    const int last = static_cast<int>(messages.size()) - 1;
    Html html("<p class=\"paging\">");
    html << link("First", 0, shown > 0) << " | " << link("Previous", shown - 1, shown > 0) << " | "
         << link("Next", shown + 1, shown < last) << " | " << link("Last", last, shown < last) << "</p>\r\n";
    return html;
}

struct MessageListing {
    const platform::Files& files;
    const mail::MailLocale& locale;
    const std::string& folder;
    const std::string& mailbox;
    RenderedMessageCache* cache;  // none: every message is rendered
};

RenderedMessage Rendered(mail::TMailWrapper& wrapper, const SaveLinkTarget& links) {
    RenderedMessage rendered;
    rendered.short_header << FromLine(wrapper, true) << ToLine(wrapper, true, false)
                          << SubjectLine(wrapper, true) << DateLine(wrapper, true);
    rendered.raw_header << RawHeaders(wrapper, true);
    rendered.body << BodyHtml(wrapper, true, links) << AttachmentsHtml(wrapper, links);
    return rendered;
}

void AppendMessageBlock(Html& page, const MessageListing& listing, const platform::FolderEntry& file,
                        const std::string& id) {
    // Percent-encoded, the link's values leave the escaping nothing to change.
    page << "Message file: " << file.name << " (" << file.size << " bytes)"
         << "&nbsp;<a href=\"/?action=exec&msgid=" << text::UrlEncode(file.name)
         << "&account=" << text::UrlEncode(listing.mailbox) << "&streammsg=1\">save to file</a>"
         << "&nbsp;&nbsp;<label><INPUT type=\"checkbox\" name=\"selected\" value=\"" << file.name
         << "\">Mark<span class=\"sr-only\"> " << file.name << "</span></label><BR>\r\n";

    mail::TMailWrapper wrapper(listing.files, listing.locale);
    wrapper.MessageFile = listing.folder + "\\" + file.name;
    std::string source;
    bool found = false;
    // A file whose stamp in the listing the cache trusts is not even read.
    std::shared_ptr<const RenderedMessage> rendered =
        listing.cache
            ? listing.cache->FindByStamp(wrapper.MessageFile, listing.mailbox, listing.locale, file.stamp)
            : nullptr;
    if (!rendered) {
        try {
            found = wrapper.ReadMessageFile(source);
            if (found && listing.cache)
                rendered = listing.cache->Find(wrapper.MessageFile, listing.mailbox, listing.locale, source,
                                               file.stamp);
            // A missing file shows as an empty message, and is not kept.
            if (found && !rendered) wrapper.ParseMessage(source);
        } catch (const std::exception&) {
            page << "Error when attempting to read message<HR>\r\n";
            return;
        }
    }
    if (!rendered) {
        auto made = std::make_shared<RenderedMessage>(Rendered(wrapper, {file.name, listing.mailbox}));
        if (found && listing.cache)
            listing.cache->Keep(wrapper.MessageFile, listing.mailbox, listing.locale, std::move(source),
                                *made, file.stamp);
        rendered = std::move(made);
    }
    page << "<DIV id=\"s" << id << "\" style=\"display: block;\">" << rendered->short_header << "</DIV>\r\n";
    page << "<DIV id=\"f" << id << "\" style=\"display: none; background: whitesmoke\">"
         << rendered->raw_header << "</DIV>\r\n";
    page << "Full raw headers: " << HeaderSwitch(id);
    page << rendered->body << "<HR>\r\n";
}

}  // namespace

std::vector<std::string> DeleteMarkedMessages(const platform::Files& files, const http::Params& params,
                                              std::string_view folder) {
    std::vector<std::string> deleted;
    if (!http::HasParam(params, "delmsg")) return deleted;
    for (const http::Param& param : params) {
        if (param.name != "selected") continue;
        const std::string name = text::CutTo(text::TrimView(param.value), kMaxFileName);
        // A marked name is a file of this folder and nowhere else.
        if (!text::IsOnePathComponent(name)) continue;
        const std::string path = std::string(folder) + "\\" + name;
        if (files.FileExists(path) && files.RemoveFile(path).ok()) deleted.push_back(name);
    }
    return deleted;
}

MailboxAccess ReaderMailbox(const PageRequest& request, const http::Params& params) {
    const std::string maildir =
        text::Trim(text::CutTo(text::TrimView(http::ParamValue(params, "maildir")), kMaxName));
    return CheckMailboxAccess(request, params, {.maildir = maildir});
}

ReaderPage BuildReaderPage(const PageRequest& request, const http::Params& params) {
    return BuildReaderPage(request, params, ReaderMailbox(request, params));
}

ReaderPage BuildReaderPage(const PageRequest& request, const http::Params& params,
                           const MailboxAccess& access) {
    corvane::CorvaneContext& context = request.corvane;
    Html page(PageFrameOpen());
    page << "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n"
            "<tr><td align=\"left\">";

    if (!access.Granted()) {
        page << access.RefusalText();
        using Outcome = MailboxAccess::Outcome;
        if (access.outcome == Outcome::kNameMissing || access.outcome == Outcome::kDenied)
            page << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n" << PageFrameClose();
        return {std::move(page)};
    }
    const std::string& folder = access.Folder;
    const std::string& mailbox = access.Mailbox;
    // The mailbox whose folder is read: its owner learns of it, by whatever name it was reached.
    const std::string& owner = access.Owner;

    page << MailboxLinks(request, mailbox);

    // The password is not sent back: only the administrator pages on, and needs none.
    page << "<form method=\"POST\" name=\"mail\">" << HiddenField("action", "readmail")
         << HiddenField("account", mailbox) << HiddenField("password", "");
    corvane::LogMessage(context, "Reading mailbox " + mailbox, false);

    // One listing gives the figures and the messages.
    const std::vector<platform::FolderEntry> entries = context.machine.files.ListFolder(folder).ValueOr({});
    const corvane::MailboxFigures figures = corvane::FiguresOfEntries(entries);
    // The server's folders are the administrator's to know, not an owner's.
    page << "<STRONG>";
    if (request.administrator) page << "Mail directory: " << folder << "<BR>";
    page << "Message count: " << figures.message_count
         << "<BR>Disk usage: " << MailboxSizeText(figures.total_bytes);

    std::vector<const platform::FolderEntry*> messages;
    for (const auto& entry : entries) {
        if (corvane::IsListedMessage(entry)) messages.push_back(&entry);
    }
    if (messages.empty()) {
        page << "</STRONG>\r\n<P><STRONG>No messages.</STRONG></P>";
        page << "</form>" << PageEnd(request, mailbox);
        return {std::move(page), !text::TrimView(http::ParamValue(params, "msgid")).empty()};
    }

    const mail::MailLocale locale = MailLocaleOf(request);
    const MessageListing listing{context.machine.files, locale, folder, mailbox, request.rendered_messages};

    std::string previous = text::CutTo(text::TrimView(http::ParamValue(params, "previous")), kMaxFileName);
    // A message opened from the message list stands alone; "Show more" goes on from it.
    const std::string opened =
        previous.empty() ? text::CutTo(text::TrimView(http::ParamValue(params, "msgid")), kMaxFileName) : "";
    if (!opened.empty()) previous = opened;
    const int page_size = opened.empty() ? kMessagesPerPage : 1;
    bool skipping = !previous.empty();
    int shown = 0;
    int first = 0;
    std::size_t next = 0;  // the enumeration's position: the file after the one just handled
    // The range shown goes above the messages: they are chosen first, and rendered after it.
    std::vector<const platform::FolderEntry*> shown_files;
    while (next < messages.size() && shown < page_size) {
        const platform::FolderEntry& file = *messages[next++];
        if (skipping && file.name != previous) continue;
        skipping = false;
        if (shown++ == 0) first = static_cast<int>(next);
        shown_files.push_back(&file);
    }
    if (shown == 0) {
        // Deleted meanwhile, or never there: the reader shows none rather than a range of none.
        page << "</STRONG>\r\n<P><STRONG>No such message: " << previous << "</STRONG></P>";
        page << "</form>" << PageEnd(request, mailbox);
        return {std::move(page), true};
    }
    const bool done = next == messages.size();
    const int last = first + shown - 1;

    if (!opened.empty()) {
        page << "Message " << first << " of " << messages.size() << "<BR></STRONG>\r\n"
             << MessagePaging(request, mailbox, messages, first - 1);
    } else {
        page << "Messages " << first << " to " << last << " of " << messages.size() << "<BR></STRONG>\r\n";
    }
    std::vector<AuditNote> reads;
    if (IsReadByAdministrator(request, owner)) {
        reads.push_back(
            {owner, opened.empty() ? "messages read: " + std::to_string(first) + " to " + std::to_string(last)
                                   : "message read: " + shown_files.front()->name});
    }
    for (std::size_t i = 0; i < shown_files.size(); ++i)
        AppendMessageBlock(page, listing, *shown_files[i], "hdrs" + std::to_string(i + 1));
    if (last - first > 4) {
        page << "Messages " << first << " to " << last << " of " << messages.size() << "<BR>";
    }
    // confirm.js of the web root asks first; without scripts the deletion goes through as it did.
    page << "Action for marked items: <INPUT type=\"submit\" name=\"delmsg\" value=\"Delete\" "
            "data-confirm=\"Delete the marked messages? They cannot be brought back.\"><BR>";
    if (!done) {
        page << "<INPUT type=\"hidden\" name=\"previous\" value=\"" << messages[next]->name
             << "\"><INPUT type=\"submit\" name=\"continue\" value=\"Show more\">";
    }
    page << "</form>" << PageEnd(request, mailbox);
    return {std::move(page), false, std::move(reads)};
}

namespace {

ActOutcome DeleteMarkedAct(const RouteCall& call) {
    const MailboxAccess& access = *call.mailbox;
    ActOutcome outcome;
    const auto deleted = DeleteMarkedMessages(call.request.corvane.machine.files, call.params, access.Folder);
    if (deleted.empty()) return outcome;
    std::string change = "messages deleted:";
    for (const auto& name : deleted)
        change += " " + name;
    // The mailbox whose folder it is: its owner learns of it, by whatever name it was reached.
    outcome.audit.push_back({access.Owner, std::move(change)});
    return outcome;
}

RouteView ReaderView(const RouteCall& call, const ActOutcome&) {
    ReaderPage reader = BuildReaderPage(call.request, call.params, *call.mailbox);
    RouteView view;
    const MailboxAccess& access = *call.mailbox;
    if (!access.Granted()) {
        view.title << access.RefusalTitle();
    } else if (IsOwnerOf(call.request, access.Mailbox) && !call.request.administrator) {
        view.title << "Read mail";
    } else {
        view.title << "Mail of " << access.Mailbox;
    }
    view.menu = "/?action=mailbox&amp;service=readmail";
    view.html = std::move(reader.html);
    view.status = reader.no_such_message ? 404 : 200;
    view.reads = std::move(reader.reads);
    return view;
}

constexpr Route kRoutes[] = {
    {.name = "reader deletion",
     .who = Who::kAdministrator,
     .action = "readmail",
     .with = "delmsg",
     .changes = Changes::kState,
     .audits = {.changes = true, .reads_of_others = true},
     .mailbox = ReaderMailbox,
     .act = DeleteMarkedAct,
     .view = ReaderView},
    {.name = "reader",
     .who = Who::kAdministrator,
     .action = "readmail",
     .changes = Changes::kNothing,
     .audits = {.reads_of_others = true},
     .mailbox = ReaderMailbox,
     .view = ReaderView},
    {.name = "mailbox reader deletion",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "readmail",
     .with = "delmsg",
     .changes = Changes::kState,
     .audits = {.changes = true, .reads_of_others = true},
     .mailbox = ReaderMailbox,
     .act = DeleteMarkedAct,
     .view = ReaderView},
    {.name = "mailbox reader",
     .who = Who::kAnybody,
     .action = "mailbox",
     .service = "readmail",
     .changes = Changes::kNothing,
     .audits = {.reads_of_others = true},
     .mailbox = ReaderMailbox,
     .view = ReaderView},
};

}  // namespace

std::span<const Route> ReaderRoutes() {
    return kRoutes;
}

}  // namespace pages
