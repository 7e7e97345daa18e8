// The search box of the administrator's lists.
#include "pages/list_search.h"

#include "text/text.h"

namespace pages {

std::string SearchText(const http::Params& params) {
    return text::Trim(text::CutTo(http::ParamValue(params, "search"), 255));
}

bool MatchesSearch(std::string_view search, std::initializer_list<std::string_view> fields) {
    if (search.empty()) return true;
    const std::string wanted = text::ToUpper(search);
    for (const std::string_view field : fields) {
        if (text::ToUpper(field).find(wanted) != std::string::npos) return true;
    }
    return false;
}

Html ListSearchForm(Markup action, Markup table_id, std::string_view search,
                    std::initializer_list<HiddenField> hidden) {
    Html form("<form method=\"GET\" action=\"/\" class=\"list-search\" role=\"search\">");
    form << "<input type=\"hidden\" name=\"action\" value=\"" << action << "\">";
    for (const HiddenField& field : hidden)
        form << "<input type=\"hidden\" name=\"" << field.name << "\" value=\"" << field.value << "\">";
    form << "<label for=\"" << table_id << "-search\">Search</label> <input type=\"search\" id=\"" << table_id
         << "-search\" name=\"search\" value=\"" << search << "\" data-filter=\"" << table_id << "\"> "
         << "<input type=\"submit\" value=\"Search\"></form>"
         << "<script src=\"listfilter.js\"></script>";
    return form;
}

}  // namespace pages
