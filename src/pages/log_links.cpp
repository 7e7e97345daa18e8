// The links to Corvane's logs.
#include "pages/log_links.h"

#include "corvane/log_files.h"
#include "pages/log_search_page.h"
#include "pages/page_frame.h"

namespace pages {
namespace {

constexpr NamedLog kNamedLogs[] = {
    {"core", "Core"},
    {"smtps", "SMTP server"},
    {"smtpe", "SMTP end-to-end client"},
    {"smtpc", "SMTP relay client"},
    {"pop3", "POP3 server"},
    {"imap", "IMAP4 server"},
    {"maiser", "Maiser"},
    {"junkward", "Junkward"},
    {"holdgate", "Holdgate"},
    {"scanmoat", "Scanmoat"},
};

}  // namespace

std::span<const NamedLog> NamedLogs() {
    return kNamedLogs;
}

// The module's log by its name in words ("SMTP relay client"), a key without one as it is.
Html LogNameOf(std::string_view key) {
    Html name;
    for (const NamedLog& log : NamedLogs()) {
        if (log.key == key) {
            name << log.name;
            return name;
        }
    }
    name << key;
    return name;
}

Html LogLinks(const PageRequest& request, std::string_view current_key) {
    Html links("<p class=\"log-links\">");
    bool any = false;
    for (const NamedLog& log : kNamedLogs) {
        if (!corvane::HasLogFile(request.corvane, request.settings, log.key)) continue;
        if (any) links << " | ";
        any = true;
        if (log.key == current_key) {
            links << "<strong>" << log.name << "</strong>";
        } else {
            links << "<a href=\"/?action=tools&amp;log=" << log.key << "\">" << log.name << "</a>";
        }
    }
    if (!any) links << "No log files found.";
    links << "</p>";
    return links;
}

Html BuildLogsPage(const PageRequest& request, const http::Params& params) {
    if (!request.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\"><H2>Logs</H2>" << LogLinks(request, "")
         << LogSearchForms(request, params, "", true) << LogSearchResults(request, params) << "</TD></TR>"
         << SectionSeparator() << BackRow(BackToStatusPage()) << "</TABLE>\r\n"
         << PageFrameClose();
    return page;
}

namespace {

RouteView BuildLogsPageView(const RouteCall& call, const ActOutcome&) {
    return {BuildLogsPage(call.request, call.params)};
}

constexpr Route kRoutes[] = {
    {.name = "logs page",
     .who = Who::kAdministrator,
     .title = "Logs",
     .menu = "/?action=logs",
     .action = "logs",
     .changes = Changes::kNothing,
     .view = BuildLogsPageView},
};

}  // namespace

std::span<const Route> LogsPageRoutes() {
    return kRoutes;
}

}  // namespace pages
