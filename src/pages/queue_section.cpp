// The queue section.
#include "pages/queue_section.h"

namespace pages {
namespace {

struct QueueLabels {
    Markup messages;
    Markup files;
};
constexpr QueueLabels kMailQueueLabels{"Messages in queue: ", "Files in queue directory: "};
constexpr QueueLabels kSmtpQueueLabels{"Messages in SMTP queue: ", "Files in SMTP queue directory: "};

void AppendQueue(Html& html, const corvane::QueueFolderReport& queue, const QueueLabels& labels) {
    if (!queue.lines.empty()) {
        html << "Messages in queue: <I>(id, from, submitted, size, first recipient)</I><BR>";
        html << "<TEXTAREA COLS=\"100\" ROWS=\"3\">";
        for (const auto& line : queue.lines)
            html << line;
        html << "</TEXTAREA><P>";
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
