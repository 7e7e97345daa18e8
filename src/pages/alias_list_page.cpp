// The administrator's alias list.
#include "pages/alias_list_page.h"

#include <algorithm>

#include "corvane/alias_file.h"
#include "pages/list_search.h"
#include "pages/page_frame.h"
#include "text/text.h"

namespace pages {
namespace {

struct AliasRow {
    std::string alias;
    std::string address;
};

}  // namespace

Html BuildAliasList(const PageRequest& request, const http::Params& params) {
    if (!request.administrator) return AccessDeniedText(AccessDeniedForm::kWithBackLink);
    const std::string search = SearchText(params);
    std::vector<std::string> lines;
    std::string bytes;
    std::string error;
    const bool read = !request.settings.AliasFile.empty() &&
                      corvane::ReadAliasFile(request.corvane.machine.files, request.settings.AliasFile, lines,
                                             bytes, error);
    std::vector<AliasRow> rows;
    for (const auto& line : lines) {
        const auto split = text::SplitAt(line, '=');
        rows.push_back({std::string(split.before), std::string(split.after)});
    }
    const std::size_t all = rows.size();
    std::erase_if(rows, [&search](const AliasRow& row) {
        return !MatchesSearch(search, {row.alias, row.address});
    });
    // Corvane keeps the file sorted, but by its own rule; the list is sorted as people read it.
    std::stable_sort(rows.begin(), rows.end(), [](const AliasRow& a, const AliasRow& b) {
        return text::ToUpper(a.alias) < text::ToUpper(b.alias);
    });

    Html page(PageFrameOpen());
    page << InnerTableOpen() << "<TR><td align=\"left\"><H2>Aliases</H2>";
    if (request.settings.AliasFile.empty()) page << "<P><STRONG>Corvane names no alias file.</STRONG></P>";
    // A damaged file still shows the records before the damage, with a word on it.
    if (!read && !request.settings.AliasFile.empty())
        page << "<P><STRONG>The alias file could not be read whole.</STRONG></P>";
    page << ListSearchForm("aliases", "alias-list", search);
    page << "<table class=\"alias-list\" id=\"alias-list\"><thead><tr><th>Alias</th><th>Address</th></tr>"
            "</thead><tbody>";
    for (const auto& row : rows)
        page << "<tr><td>" << row.alias << "</td><td>" << row.address << "</td></tr>";
    page << "</tbody></table><p class=\"list-count\">" << rows.size() << " of " << all
         << " aliases</p></TD></TR>";
    page << SectionSeparator() << BackRow(BackRowForm::kStatusPage) << "</TABLE>\r\n" << PageFrameClose();
    return page;
}

namespace {

RouteView BuildAliasListView(const RouteCall& call, const ActOutcome&) {
    return {BuildAliasList(call.request, call.params)};
}

constexpr Route kRoutes[] = {
    {.name = "alias list",
     .who = Who::kAdministrator,
     .action = "aliases",
     .changes = Changes::kNothing,
     .view = BuildAliasListView},
};

}  // namespace

std::span<const Route> AliasListRoutes() {
    return kRoutes;
}

}  // namespace pages
