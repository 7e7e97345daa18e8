// The trace's lines are Corvane's own log lines; a delivery's lines name the message by its id right
// after the stamp ("D0000101 connected to mx.example.org [192.0.2.17]", "D0000101 451 4.7.1 ..."),
// and a postponed local delivery names it after "Local delivery of".
#include "pages/trace_summary.h"

#include <cstddef>
#include <string>
#include <vector>

#include "text/text.h"

namespace pages {
namespace {

std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t at = 0;
    while (at < line.size()) {
        const std::size_t begin = line.find_first_not_of(' ', at);
        if (begin == std::string_view::npos) break;
        std::size_t end = line.find(' ', begin);
        if (end == std::string_view::npos) end = line.size();
        words.push_back(line.substr(begin, end - begin));
        at = end;
    }
    return words;
}

bool IsReplyCode(std::string_view word) {
    return word.size() == 3 && word[0] >= '2' && word[0] <= '5' && word[1] >= '0' && word[1] <= '9' &&
           word[2] >= '0' && word[2] <= '9';
}

// "2027-01-04 10:43" from a line's YYYYMMDDHHMMSS; empty when it has none.
std::string TimeOf(std::string_view stamp) {
    if (stamp.size() < 12) return {};
    std::string time;
    time.append(stamp.substr(0, 4)).append("-").append(stamp.substr(4, 2)).append("-");
    time.append(stamp.substr(6, 2)).append(" ").append(stamp.substr(8, 2)).append(":");
    time.append(stamp.substr(10, 2));
    return time;
}

struct Reply {
    std::string code;
    std::string host;  // the host last connected to before it; empty when no line says
    std::string time;
};

struct Reading {
    int attempts = 0;  // connections to a host
    std::string host;
    bool has_reply = false;
    Reply last_reply;
    int postponed = 0;  // local deliveries put off
    std::string last_postponed;
};

void Read(std::string_view traced, const corvane::LogSearchMatch& match, Reading& reading) {
    const std::vector<std::string_view> words = Words(match.line);
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (!text::EqualsIgnoreCase(words[i], traced)) continue;
        const std::size_t rest = i + 1;
        if (i >= 3 && words[i - 3] == "Local" && words[i - 2] == "delivery" && words[i - 1] == "of") {
            for (std::size_t j = rest; j < words.size(); ++j) {
                if (words[j].starts_with("postponed")) {
                    ++reading.postponed;
                    reading.last_postponed = TimeOf(match.stamp);
                    return;
                }
            }
            return;
        }
        if (rest + 2 < words.size() && words[rest] == "connected" && words[rest + 1] == "to") {
            ++reading.attempts;
            reading.host = std::string(words[rest + 2]);
            return;
        }
        std::size_t code = rest;
        if (code < words.size() && words[code] == "Error:") ++code;
        if (code < words.size() && IsReplyCode(words[code])) {
            reading.has_reply = true;
            reading.last_reply = {std::string(words[code]), reading.host, TimeOf(match.stamp)};
            return;
        }
    }
}

Markup Plural(int count, Markup one, Markup many) {
    return count == 1 ? one : many;
}

void AppendAt(Html& html, const std::string& time) {
    if (!time.empty()) html << " at " << time;
}

}  // namespace

Html TraceSummary(std::string_view traced, std::span<const corvane::LogSearchMatch> lines) {
    Html html("<p class=\"trace-summary\"><strong>");
    if (lines.empty()) {
        html << "No log line names \"" << traced << "\".</strong></p>";
        return html;
    }
    Reading reading;
    if (!traced.empty()) {
        for (const corvane::LogSearchMatch& match : lines)
            Read(traced, match, reading);
    }
    if (reading.has_reply) {
        const Reply& reply = reading.last_reply;
        if (reply.code[0] == '2') {
            html << "Delivered";
            if (!reply.host.empty()) html << " to " << reply.host;
            html << " with " << reply.code;
        } else {
            html << (reply.code[0] == '4' ? Markup("Waiting for retry: ") : Markup("Refused for good: "));
            html << reading.attempts << Plural(reading.attempts, " attempt", " attempts") << ", last refused";
            if (!reply.host.empty()) html << " by " << reply.host;
            html << " with " << reply.code;
        }
        AppendAt(html, reply.time);
    } else if (reading.postponed > 0) {
        html << "Waiting for retry: local delivery postponed " << reading.postponed
             << Plural(reading.postponed, " time", " times") << ", last";
        AppendAt(html, reading.last_postponed);
    } else {
        html << "No line below says how its delivery went";
    }
    html << ".</strong></p>";
    return html;
}

}  // namespace pages
