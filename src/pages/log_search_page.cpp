// The search reads only and changes nothing, so its forms are GET forms that can be bookmarked.
#include "pages/log_search_page.h"

#include <charconv>
#include <cstdio>

#include "corvane/log_file_names.h"
#include "corvane/log_search.h"
#include "corvane/queued_message.h"
#include "pages/log_links.h"
#include "pages/log_stamps.h"
#include "pages/trace_summary.h"
#include "text/html.h"

namespace pages {
namespace {

// A queued message may have waited a while; a week of logs tells why.
constexpr int kQueueTraceDays = 7;
// Longer texts find nothing a shorter one would not, and the form keeps them short.
constexpr std::size_t kMaxSearchText = 200;

int DaysOf(const http::Params& params) {
    const std::string value = http::ParamValue(params, "days");
    int days = 1;
    std::from_chars(value.data(), value.data() + value.size(), days);
    if (days < 1) return 1;
    return days > corvane::kMaxLogSearchDays ? corvane::kMaxLogSearchDays : days;
}

std::string SearchTextOf(const http::Params& params, std::string_view name) {
    return http::ParamValue(params, name).substr(0, kMaxSearchText);
}

// The two forms' day fields differ in name for a screen reader, which reads the labels alone.
Html DaysField(int days, Markup purpose) {
    Html field("<label>over the last <input type=\"number\" name=\"days\" min=\"1\" max=\"");
    field << corvane::kMaxLogSearchDays << "\" size=\"3\" value=\"" << days
          << "\"> days<span class=\"sr-only\"> " << purpose << "</span></label> ";
    return field;
}

std::string_view BaseName(std::string_view path) {
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string DateText(const text::CivilDate& date) {
    char digits[32];
    std::snprintf(digits, sizeof digits, "%04lld-%02d-%02d", static_cast<long long>(date.year), date.month,
                  date.day);
    return digits;
}

// The day of a line's own stamp, which for a week's or month's file says more than the file's.
std::string DateOf(const corvane::LogSearchMatch& match, const corvane::LogSearchFile& file) {
    if (match.stamp.size() < 8) return DateText(file.date);
    return match.stamp.substr(0, 4) + "-" + match.stamp.substr(4, 2) + "-" + match.stamp.substr(6, 2);
}

Html ModuleName(std::string_view key) {
    if (key.empty()) return Html("every log");
    for (const NamedLog& log : NamedLogs()) {
        if (log.key == key) return Html(log.name);
    }
    // The search read nothing for a key no log has, and must not say it read every log.
    Html unknown("no log (there is none called \"");
    unknown << key << "\")";
    return unknown;
}

Html FileList(const corvane::LogSearchResult& result, corvane::LogFileStatus status) {
    Html names;
    for (const auto& file : result.files) {
        if (file.status != status) continue;
        if (!names.empty()) names << ", ";
        names << BaseName(file.name);
    }
    return names;
}

Html MatchTable(const corvane::LogSearchResult& result) {
    if (result.matches.empty()) return Html("<p>No lines found.</p>");
    Html table(
        "<table class=\"log-lines\"><tr><th scope=\"col\">Date</th><th scope=\"col\">Log file</th>"
        "<th scope=\"col\">Line</th></tr>");
    for (const auto& match : result.matches) {
        const corvane::LogSearchFile& file = result.files[match.file];
        table << "<tr><td>" << DateOf(match, file) << "</td><td>" << BaseName(file.name) << "</td><td><code>"
              << ShownLogLine(match.line) << "</code></td></tr>";
    }
    table << "</table>";
    return table;
}

Html ResultNotes(const PageRequest& request, const corvane::LogSearchResult& result) {
    Html notes;
    if (result.truncated)
        notes << "<p><strong>Only the newest " << request.log_cut
              << " bytes of matching lines are shown (LogCut); older ones are left out.</strong></p>";
    const Html missing = FileList(result, corvane::LogFileStatus::kNotFound);
    if (!missing.empty()) notes << "<p>No such log file: " << missing << ".</p>";
    const Html unreadable = FileList(result, corvane::LogFileStatus::kOpenFailed);
    if (!unreadable.empty()) notes << "<p>Could not be read: " << unreadable << ".</p>";
    return notes;
}

corvane::LogSearchResult Search(const PageRequest& request, corvane::LogSearchQuery query) {
    const std::size_t log_cut = request.log_cut > 0 ? static_cast<std::size_t>(request.log_cut) : 0;
    return corvane::SearchLogs(request.corvane.machine.files, request.settings,
                               request.corvane.machine.clock.Now(), query, log_cut);
}

Html TraceLink(std::string_view text, int days, Markup label) {
    Html link("<a href=\"/?action=logs&amp;trace=");
    link << text::UrlEncode(text) << "&amp;days=" << days << "\">" << label << " " << text << "</a>";
    return link;
}

Html QueuedMessageSection(const PageRequest& request, std::string_view id, int days) {
    const auto message = corvane::FindQueuedMessage(request.corvane.machine.files, request.settings, id);
    if (!message) return {};
    Html html(message->smtp_queue ? Markup("<H3>In the SMTP queue</H3>")
                                  : Markup("<H3>In the mail queue</H3>"));
    html << "<p><code>" << message->line << "</code></p>";
    if (!message->control_lines.empty()) {
        html << "<label>Its control file<pre class=\"queue-control\">";
        for (const auto& line : message->control_lines)
            html << line << "\r\n";
        html << "</pre></label>";
    }
    Html links;
    if (!message->sender.empty()) links << TraceLink(message->sender, days, "Trace the sender");
    if (!message->first_recipient.empty()) {
        if (!links.empty()) links << " | ";
        links << TraceLink(message->first_recipient, days, "Trace the first recipient");
    }
    if (!links.empty()) html << "<p>" << links << "</p>";
    return html;
}

Markup LinesWith(const corvane::LogSearchResult& result) {
    return result.matches.size() == 1 ? Markup(" line with \"") : Markup(" lines with \"");
}

Html SearchSection(const PageRequest& request, const http::Params& params) {
    corvane::LogSearchQuery query{SearchTextOf(params, "find"), http::ParamValue(params, "module"),
                                  DaysOf(params)};
    const corvane::LogSearchResult result = Search(request, query);
    Html html("<H2>Log search</H2><p>");
    html << result.matches.size() << LinesWith(result) << query.text << "\" in " << ModuleName(query.module)
         << " over the last " << query.days << (query.days == 1 ? Markup(" day") : Markup(" days"))
         << ", newest first.</p>" << ResultNotes(request, result) << MatchTable(result);
    return html;
}

Html TraceSection(const PageRequest& request, const http::Params& params) {
    corvane::LogSearchQuery query{SearchTextOf(params, "trace"), "", DaysOf(params)};
    corvane::LogSearchResult result = Search(request, query);
    corvane::PutInTimeOrder(result);
    Html html("<H2>Message trace</H2>");
    html << TraceSummary(query.text, result.matches) << QueuedMessageSection(request, query.text, query.days)
         << "<p>" << result.matches.size() << LinesWith(result) << query.text
         << "\" in every log over the last " << query.days
         << (query.days == 1 ? Markup(" day") : Markup(" days")) << ", in time order.</p>"
         << ResultNotes(request, result) << MatchTable(result);
    return html;
}

}  // namespace

Html LogSearchForms(const PageRequest& request, const http::Params& params, std::string_view module,
                    bool with_trace) {
    const std::string chosen =
        http::HasParam(params, "find") ? http::ParamValue(params, "module") : std::string(module);
    const int days = DaysOf(params);
    Html forms(
        "<form method=\"GET\" action=\"/\" class=\"log-search\"><input type=\"hidden\" name=\"action\" "
        "value=\"logs\"><label>Search for <input type=\"search\" name=\"find\" size=\"30\" maxlength=\"200\" "
        "required value=\"");
    forms << SearchTextOf(params, "find")
          << "\"></label> <label>in <select name=\"module\"><option value=\"\">every log</option>";
    const platform::LocalTime today = request.corvane.machine.clock.Now();
    for (const NamedLog& log : NamedLogs()) {
        // A module without a log file name has nothing to search.
        if (corvane::LogFileNameFor(request.settings, log.key, 0, today).empty()) continue;
        forms << "<option value=\"" << log.key << "\""
              << (log.key == chosen ? Markup(" selected") : Markup("")) << ">" << log.name << "</option>";
    }
    forms << "</select></label> " << DaysField(days, "to search")
          << "<input type=\"submit\" value=\"Search logs\"></form>";
    if (with_trace) {
        forms << "<form method=\"GET\" action=\"/\" class=\"log-search\"><input type=\"hidden\" "
                 "name=\"action\" "
                 "value=\"logs\"><label>Trace a message id or address <input type=\"search\" name=\"trace\" "
                 "size=\"30\" maxlength=\"200\" required value=\""
              << SearchTextOf(params, "trace") << "\"></label> " << DaysField(days, "to trace")
              << "<input type=\"submit\" value=\"Trace\"></form>";
    }
    return forms;
}

Html LogSearchResults(const PageRequest& request, const http::Params& params) {
    if (http::HasParam(params, "trace")) return TraceSection(request, params);
    if (http::HasParam(params, "find")) return SearchSection(request, params);
    return {};
}

corvane::LogSearchQuery LogSearchQueryOf(const http::Params& params, std::string_view text_param,
                                         bool with_module) {
    return {SearchTextOf(params, text_param), with_module ? http::ParamValue(params, "module") : "",
            DaysOf(params)};
}

corvane::LogSearchResult RunLogSearch(const PageRequest& request, const corvane::LogSearchQuery& query) {
    return Search(request, query);
}

std::string QueueTraceAddress(std::string_view id) {
    return "/?action=logs&trace=" + text::UrlEncode(id) + "&days=" + std::to_string(kQueueTraceDays);
}

}  // namespace pages
