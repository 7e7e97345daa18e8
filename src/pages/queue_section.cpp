// The queue section.
#include "pages/queue_section.h"

#include <string_view>

#include "text/html.h"

namespace pages {
namespace {

struct QueueLabels {
    std::string_view messages;
    std::string_view files;
};
constexpr QueueLabels kMailQueueLabels{"Messages in queue: ", "Files in queue directory: "};
constexpr QueueLabels kSmtpQueueLabels{"Messages in SMTP queue: ", "Files in SMTP queue directory: "};

void AppendQueue(std::string& html, const corvane::QueueFolderReport& queue, const QueueLabels& labels) {
    if (!queue.lines.empty()) {
        html += "Messages in queue: <I>(id, from, submitted, size, first recipient)</I><BR>";
        html += "<TEXTAREA COLS=\"100\" ROWS=\"3\">";
        for (const auto& line : queue.lines)
            text::AppendHtmlEscaped(html, line);
        html += "</TEXTAREA><P>";
    }
    html.append(labels.messages).append(std::to_string(queue.messages)).append("<BR>");
    html.append(labels.files).append(std::to_string(queue.files)).append("<BR>");
    html.append("Total bytes: ").append(std::to_string(queue.bytes)).append("<BR>");
}

}  // namespace

std::string RenderQueueReport(const corvane::QueueReport& report) {
    std::string html;
    if (report.mail_queue) AppendQueue(html, *report.mail_queue, kMailQueueLabels);
    if (report.smtp_queue) {
        html += "SMTP queue<BR>";
        AppendQueue(html, *report.smtp_queue, kSmtpQueueLabels);
    }
    return html;
}

}  // namespace pages
