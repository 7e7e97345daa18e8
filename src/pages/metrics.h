// /metrics: Corvane's state, its queues, mailboxes and disk, and the server's own counters, in the
// Prometheus text format (version 0.0.4). What it asks of Corvane costs one status request and one
// listing of each queue folder, and is kept for a few seconds, so that many scrapers share it.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/queue_report.h"
#include "http/server_counters.h"
#include "pages/page_request.h"
#include "platform/process_figures.h"

namespace pages {

inline constexpr std::string_view kMetricsPath = "/metrics";
inline constexpr std::string_view kMetricsContentType = "text/plain; version=0.0.4; charset=utf-8";

// What a scrape reads of Corvane; every text in UTF-8.
struct CorvaneFigures {
    bool up = false;  // Corvane answered the status request
    std::string version;
    std::string host;
    std::string mode;  // "service" or "program"
    struct Module {
        std::string name;
        int state = 3;  // 0 not active, 1 running, 2 paused, 3 unknown
    };
    std::vector<Module> modules;
    corvane::QueueFiguresReport queues;
    std::optional<std::uint64_t> mailboxes;  // none: the user list could not be read
    std::int64_t disk_free = -1;
    std::int64_t disk_total = -1;
    std::int64_t read_at_unix = 0;  // the time the queues' ages are counted from
};

CorvaneFigures ReadCorvaneFigures(const PageRequest& request);

// A label value as the text format writes it: backslash, double quote and line feed escaped.
std::string EscapeLabelValue(std::string_view value);

std::string MetricsText(const CorvaneFigures& corvane, const http::ServerCounters::Snapshot& counters,
                        const platform::ProcessFigures& process);

// The last scrape's figures of Corvane, for seconds after it was read. A scraper that comes while
// another reads waits for that reading instead of starting its own.
class MetricsCache {
public:
    explicit MetricsCache(int seconds) : seconds_(seconds) {}

    CorvaneFigures Figures(const PageRequest& request);
    int Readings() const;  // how often Corvane was read: for the tests

private:
    const int seconds_;
    mutable std::mutex mutex_;
    std::optional<CorvaneFigures> kept_;
    std::uint64_t read_tick_ = 0;
    int readings_ = 0;
};

}  // namespace pages
