// The page around a viewed HTML part.
#include "pages/html_part_page.h"

#include "corvane/mailbox_figures.h"
#include "pages/mailbox_links.h"
#include "pages/message_download.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

constexpr std::size_t kMaxMessageId = 20;

RouteView HtmlPartView(const RouteCall& call, const ActOutcome&) {
    const MailboxAccess& access = *call.mailbox;
    RouteView view;
    view.menu = "/?action=mailbox&amp;service=readmail";
    view.html << PageFrameOpen() << InnerTableOpen() << "<TR><td align=\"left\">";
    const std::string msg_id =
        text::CutTo(text::TrimView(http::ParamValue(call.params, "msgid")), kMaxMessageId);
    const std::string part = text::Trim(http::ParamValue(call.params, "showpart"));
    if (!access.Granted()) {
        view.title << access.RefusalTitle();
        view.html << access.RefusalText();
        view.status = 403;
    } else if (!corvane::IsMessageFileName(msg_id) ||
               !call.request.corvane.machine.files.FileExists(access.Folder + "\\" + msg_id)) {
        view.title << "No such message";
        view.html << "<p>No such message: " << msg_id << "</p>";
        view.status = 404;
    } else {
        view.title << "HTML text of the message";
        const std::string message = MailboxPageAddress(call.request, access.Mailbox, "readmail") +
                                    "&msgid=" + text::UrlEncode(msg_id);
        const std::string part_address =
            "/?action=exec&msgid=" + text::UrlEncode(msg_id) + "&account=" + text::UrlEncode(access.Mailbox);
        // The part runs nothing and fetches nothing: the frame's sandbox and the part's own policy
        // each see to that.
        view.html << "<nav class=\"part-bar\" aria-label=\"The message\"><a href=\"" << message
                  << "\">Back to the message</a> | <a href=\"" << part_address + "&streampart=" + part
                  << "\">Save to file</a></nav>\r\n<iframe class=\"html-part\" sandbox src=\""
                  << part_address + "&viewpart=" + part << "\" title=\"HTML text of the message\"></iframe>";
    }
    view.html << "</td></TR>\r\n";
    if (access.Granted())
        view.html << SectionSeparator() << BackRow(MailboxBackLink(call.request, access.Mailbox));
    view.html << "</TABLE>\r\n" << PageFrameClose();
    return view;
}

constexpr Route kRoutes[] = {
    {.name = "viewed HTML part",
     .who = Who::kOwner,
     .action = "exec",
     .with = "showpart",
     .changes = Changes::kNothing,
     .mailbox = DownloadMailbox,
     .view = HtmlPartView},
};

}  // namespace

std::span<const Route> HtmlPartPageRoutes() {
    return kRoutes;
}

}  // namespace pages
