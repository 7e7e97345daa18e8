// The metrics page.
#include "pages/metrics.h"

#include <charconv>
#include <exception>

#include "corvane/command_pipe.h"
#include "corvane/process_control.h"
#include "http/auth_secrets.h"
#include "mail/charset_conversion.h"
#include "pages/module_status.h"
#include "text/text.h"

namespace pages {
namespace {

int MetricState(corvane::ModuleState state) {
    switch (state) {
        case corvane::ModuleState::msNotActive:
            return 0;
        case corvane::ModuleState::msRunning:
            return 1;
        case corvane::ModuleState::msPaused:
            return 2;
        case corvane::ModuleState::msNotRunning:
            break;
    }
    return 3;
}

// A number as the text format takes it, in the fewest digits that read back as the same double:
// a bucket's bound stays 0.005, not 0.0050000000000000001.
std::string Number(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
    return std::string(buffer, end);
}

class MetricsWriter {
public:
    void Family(std::string_view name, std::string_view type, std::string_view help) {
        text_.append("# HELP ").append(name).append(" ").append(help).append("\n");
        text_.append("# TYPE ").append(name).append(" ").append(type).append("\n");
    }
    // labels: name="value" pairs, values escaped here.
    void Sample(std::string_view name,
                std::initializer_list<std::pair<std::string_view, std::string_view>> labels,
                std::string_view value) {
        text_.append(name);
        if (labels.size() != 0) {
            text_ += '{';
            bool first = true;
            for (const auto& [label, label_value] : labels) {
                if (!first) text_ += ',';
                first = false;
                text_.append(label).append("=\"").append(EscapeLabelValue(label_value)).append("\"");
            }
            text_ += '}';
        }
        text_.append(" ").append(value).append("\n");
    }
    void Sample(std::string_view name, std::int64_t value) { Sample(name, {}, std::to_string(value)); }
    std::string Take() { return std::move(text_); }

private:
    std::string text_;
};

void WriteQueue(MetricsWriter& out, std::string_view metric, const CorvaneFigures& corvane,
                std::string (*value)(const corvane::QueueFigures&, std::int64_t now)) {
    const std::pair<std::string_view, const std::optional<corvane::QueueFigures>*> queues[] = {
        {"mail", &corvane.queues.mail_queue}, {"smtp", &corvane.queues.smtp_queue}};
    for (const auto& [name, figures] : queues)
        if (*figures) out.Sample(metric, {{"queue", name}}, value(**figures, corvane.read_at_unix));
}

}  // namespace

std::string EscapeLabelValue(std::string_view value) {
    std::string escaped;
    escaped.reserve(value.size());
    for (const char c : value) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '"')
            escaped += "\\\"";
        else if (c == '\n')
            escaped += "\\n";
        else
            escaped += c;
    }
    return escaped;
}

CorvaneFigures ReadCorvaneFigures(const PageRequest& request) {
    corvane::CorvaneContext& context = request.corvane;
    const platform::Files& files = context.machine.files;
    const auto utf8 = [&request](std::string_view text) {
        return mail::ConvertCharsetText(text, FilesCharsetOf(request), mail::CharsetId::kUtf8);
    };
    corvane::LogMessage(context, "Reading Corvane's figures for the metrics", false);
    CorvaneFigures figures;
    figures.version = utf8(request.settings.CorvaneVersion);
    figures.host = utf8(request.settings.HostName);
    figures.mode = corvane::IsCorvaneServiceRunning(context, request.settings) ? "service" : "program";
    // One status request: it tells whether Corvane answers, and each module's state.
    if (context.pipe != nullptr && context.pipe->Connected()) {
        const auto id = corvane::TPipeClientWrapper::NewRequestId();
        context.pipe->SendCommand(corvane::kCommandStatus, id);
        if (const std::optional<std::string> reply = context.pipe->WaitReply(id)) {
            figures.up = !corvane::TPipeClientWrapper::IsRefusal(*reply);
            if (figures.up) {
                for (const auto& line : text::SplitLines(*reply))
                    if (const auto module = ReadStatusReplyLine(line))
                        figures.modules.push_back({utf8(module->name), MetricState(module->state)});
            }
        }
    }
    figures.queues = corvane::ReadQueueFigures(files, request.settings);
    try {
        figures.mailboxes = corvane::CountMailboxes(files, request.settings);
    } catch (const std::exception&) {
        // A user list that cannot be opened leaves the figure out rather than the scrape.
    }
    const std::string& root = request.settings.MailboxRoot;
    const std::string drive = root.size() >= 2 && root[1] == ':' ? root.substr(0, 2) + "\\" : root;
    const platform::DiskSpace space = files.DiskSpaceOf(drive).ValueOr({});
    figures.disk_free = space.free;
    figures.disk_total = space.total;
    figures.read_at_unix = http::UnixSeconds(context.machine.clock.Now());
    return figures;
}

std::string MetricsText(const CorvaneFigures& corvane, const http::ServerCounters::Snapshot& counters,
                        const platform::ProcessFigures& process) {
    MetricsWriter out;
    out.Family("corvane_up", "gauge", "Whether Corvane answered its status request (1) or not (0).");
    out.Sample("corvane_up", corvane.up ? 1 : 0);
    out.Family("corvane_info", "gauge", "Corvane's version, host name and how it runs.");
    out.Sample("corvane_info", {{"version", corvane.version}, {"host", corvane.host}, {"mode", corvane.mode}},
               "1");
    out.Family("corvane_module_state", "gauge",
               "Each module's state: 0 not active, 1 running, 2 paused, 3 unknown.");
    for (const auto& module : corvane.modules)
        out.Sample("corvane_module_state", {{"module", module.name}}, std::to_string(module.state));

    out.Family("corvane_queue_messages", "gauge", "Messages waiting in the queue.");
    WriteQueue(out, "corvane_queue_messages", corvane, [](const corvane::QueueFigures& queue, std::int64_t) {
        return std::to_string(queue.messages);
    });
    out.Family("corvane_queue_bytes", "gauge", "Bytes of the queue's files.");
    WriteQueue(out, "corvane_queue_bytes", corvane,
               [](const corvane::QueueFigures& queue, std::int64_t) { return std::to_string(queue.bytes); });
    out.Family("corvane_queue_oldest_seconds", "gauge", "Age of the queue's oldest message; 0 when empty.");
    WriteQueue(out, "corvane_queue_oldest_seconds", corvane,
               [](const corvane::QueueFigures& queue, std::int64_t now) {
                   if (!queue.oldest) return std::string("0");
                   const std::int64_t age = now - http::UnixSeconds(*queue.oldest);
                   return std::to_string(age > 0 ? age : 0);
               });

    if (corvane.mailboxes) {
        out.Family("corvane_mailboxes", "gauge", "Mailboxes, as the user list counts them.");
        out.Sample("corvane_mailboxes", static_cast<std::int64_t>(*corvane.mailboxes));
    }
    if (corvane.disk_total >= 0) {
        out.Family("corvane_disk_free_bytes", "gauge", "Free bytes on the mailboxes' disk.");
        out.Sample("corvane_disk_free_bytes", corvane.disk_free);
        out.Family("corvane_disk_total_bytes", "gauge", "Bytes of the mailboxes' disk.");
        out.Sample("corvane_disk_total_bytes", corvane.disk_total);
    }

    out.Family("corvane_http_requests_total", "counter", "Answers sent, by status code.");
    for (std::size_t i = 0; i < counters.requests.size(); ++i) {
        if (counters.requests[i] == 0) continue;
        const std::string code = i < http::ServerCounters::kCodes.size()
                                     ? std::to_string(http::ServerCounters::kCodes[i])
                                     : "other";
        out.Sample("corvane_http_requests_total", {{"code", code}}, std::to_string(counters.requests[i]));
    }
    out.Family("corvane_http_request_duration_seconds", "histogram",
               "Time from a connection's accept to its answer.");
    std::uint64_t cumulative = 0;
    for (std::size_t i = 0; i < counters.buckets.size(); ++i) {
        cumulative += counters.buckets[i];
        const std::string bound = i < http::ServerCounters::kDurationBounds.size()
                                      ? Number(http::ServerCounters::kDurationBounds[i])
                                      : "+Inf";
        out.Sample("corvane_http_request_duration_seconds_bucket", {{"le", bound}},
                   std::to_string(cumulative));
    }
    out.Sample("corvane_http_request_duration_seconds_sum", {}, Number(counters.duration_sum));
    out.Sample("corvane_http_request_duration_seconds_count", {}, std::to_string(cumulative));
    out.Family("corvane_http_connections", "gauge", "Connections open now.");
    out.Sample("corvane_http_connections", counters.connections);
    out.Family("corvane_login_failures_total", "counter", "Failed logins, by reason.");
    for (std::size_t i = 0; i < counters.login_failures.size(); ++i) {
        out.Sample("corvane_login_failures_total",
                   {{"reason", http::LoginFailureReasonText(static_cast<http::LoginFailure::Reason>(i))}},
                   std::to_string(counters.login_failures[i]));
    }
    out.Family("corvane_tls_handshakes_total", "counter", "TLS handshakes, by result.");
    out.Sample("corvane_tls_handshakes_total", {{"result", "ok"}}, std::to_string(counters.handshakes_ok));
    out.Sample("corvane_tls_handshakes_total", {{"result", "failed"}},
               std::to_string(counters.handshakes_failed));

    if (process.resident_bytes >= 0) {
        out.Family("process_resident_memory_bytes", "gauge", "Resident memory size in bytes.");
        out.Sample("process_resident_memory_bytes", process.resident_bytes);
    }
    if (process.start_time_seconds >= 0) {
        out.Family("process_start_time_seconds", "gauge",
                   "Start time of the process since the Unix epoch in seconds.");
        out.Sample("process_start_time_seconds", {}, Number(process.start_time_seconds));
    }
    if (process.open_descriptors >= 0) {
        out.Family("process_open_fds", "gauge", "Open file descriptors (handles on Windows).");
        out.Sample("process_open_fds", process.open_descriptors);
    }
    return out.Take();
}

CorvaneFigures MetricsCache::Figures(const PageRequest& request) {
    std::lock_guard lock(mutex_);
    const std::uint64_t now = request.corvane.machine.clock.TickCountMs();
    if (kept_ && now - read_tick_ < static_cast<std::uint64_t>(seconds_) * 1000) return *kept_;
    kept_ = ReadCorvaneFigures(request);
    read_tick_ = request.corvane.machine.clock.TickCountMs();
    ++readings_;
    return *kept_;
}

int MetricsCache::Readings() const {
    std::lock_guard lock(mutex_);
    return readings_;
}

}  // namespace pages
