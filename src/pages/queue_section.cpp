// The queue section.
#include "pages/queue_section.h"

#include "corvane/queued_message.h"
#include "pages/log_search_page.h"

namespace pages {
namespace {

struct QueueLabels {
    Markup messages;
    Markup files;
    Markup box;  // tells the two lists apart, whose visible headings are alike
};
constexpr QueueLabels kMailQueueLabels{"Messages in queue: ", "Files in queue directory: ", "(mail queue)"};
constexpr QueueLabels kSmtpQueueLabels{
    "Messages in SMTP queue: ", "Files in SMTP queue directory: ", "(SMTP queue)"};

// The queue list is text in a box, so each message's trace is linked beside it.
Html TraceLinks(const corvane::QueueFolderReport& queue) {
    Html links;
    for (const auto& id : queue.ids) {
        if (!corvane::IsQueueId(id)) continue;
        links << (links.empty() ? Markup("<p class=\"queue-trace\">Why is it still here? Trace: ")
                                : Markup(" "))
              << "<a href=\"" << QueueTraceAddress(id) << "\">" << id << "</a>";
    }
    if (!links.empty()) links << "</p>";
    return links;
}

void AppendQueue(Html& html, const corvane::QueueFolderReport& queue, const QueueLabels& labels) {
    if (!queue.lines.empty()) {
        html << "<label>Messages in queue: <I>(id, from, submitted, size, first recipient)</I><span "
                "class=\"sr-only\"> "
             << labels.box << "</span><BR>";
        html << "<TEXTAREA COLS=\"100\" ROWS=\"3\">";
        for (const auto& line : queue.lines)
            html << line;
        html << "</TEXTAREA></label>" << TraceLinks(queue) << "<P>";
    }
    html << labels.messages << queue.messages << "<BR>";
    html << labels.files << queue.files << "<BR>";
    html << "Total bytes: " << queue.bytes << "<BR>";
}

}  // namespace

Html RenderQueueReport(const corvane::QueueReport& report) {
    Html html;
    if (report.mail_queue) AppendQueue(html, *report.mail_queue, kMailQueueLabels);
    if (report.smtp_queue) {
        html << "SMTP queue<BR>";
        AppendQueue(html, *report.smtp_queue, kSmtpQueueLabels);
    }
    return html;
}

}  // namespace pages
