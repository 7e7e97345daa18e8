// Sorting and paging of the lists.
#include "pages/list_paging.h"

#include <algorithm>

#include "text/text.h"

namespace pages {

ListView ListViewOf(const http::Params& params, std::span<const ListColumn> columns,
                    std::string_view default_key) {
    ListView view;
    const std::string sort = http::ParamValue(params, "sort");
    const ListColumn* chosen = nullptr;
    for (const ListColumn& column : columns) {
        if (!column.key.empty() && (column.key == sort || (chosen == nullptr && column.key == default_key)))
            chosen = &column;
        if (!column.key.empty() && column.key == sort) break;
    }
    if (chosen == nullptr) return view;
    view.sort = chosen->key;
    const std::string order = http::ParamValue(params, "order");
    view.descending = order == "desc" || (order != "asc" && chosen->descending_first);
    // The dispatcher has refused a page that is no whole number from 1 on.
    view.page = text::ParseInt32(text::TrimView(http::ParamValue(params, "page"))).value_or(1);
    return view;
}

Paging PagingOf(int count, int page, int page_size) {
    Paging paging;
    paging.page_count = std::max((count + page_size - 1) / page_size, 1);
    paging.page = std::clamp(page, 1, paging.page_count);
    paging.first = (paging.page - 1) * page_size;
    paging.last = std::min(paging.first + page_size, count);
    return paging;
}

std::string SortedAddress(std::string_view address, const ListView& view) {
    if (view.sort.empty()) return std::string(address);
    return std::string(address) + "&sort=" + std::string(view.sort) +
           "&order=" + (view.descending ? "desc" : "asc");
}

Html SortableHead(std::span<const ListColumn> columns, const ListView& view, std::string_view address) {
    Html head("<thead><tr>");
    for (const ListColumn& column : columns) {
        if (column.key.empty()) {
            head << "<th scope=\"col\">" << column.heading << "</th>";
            continue;
        }
        const bool current = column.key == view.sort;
        const bool descending = current ? !view.descending : column.descending_first;
        head << "<th scope=\"col\"";
        if (current)
            head << (view.descending ? Markup(" aria-sort=\"descending\"")
                                     : Markup(" aria-sort=\"ascending\""));
        head << "><a href=\""
             << std::string(address) + "&sort=" + std::string(column.key) +
                    "&order=" + (descending ? "desc" : "asc")
             << "\">" << column.heading;
        if (current) {
            head << "<span class=\"sort-mark\" aria-hidden=\"true\"> "
                 << CharacterReference{view.descending ? U'\u25BC' : U'\u25B2'} << "</span>";
        }
        head << "</a></th>";
    }
    head << "</tr></thead>";
    return head;
}

namespace {

void AppendPageLink(Html& html, std::string_view address, Markup text, int page, bool active) {
    if (!active) {
        html << "<span class=\"disabled\">" << text << "</span>";
        return;
    }
    html << "<a href=\"" << std::string(address) + "&page=" + std::to_string(page) << "\">" << text << "</a>";
}

}  // namespace

Html PagingLinks(std::string_view address, const Paging& paging) {
    Html html("<p class=\"paging\">");
    AppendPageLink(html, address, "First", 1, paging.page > 1);
    html << " | ";
    AppendPageLink(html, address, "Previous", paging.page - 1, paging.page > 1);
    html << " | Page " << paging.page << " of " << paging.page_count << " | ";
    AppendPageLink(html, address, "Next", paging.page + 1, paging.page < paging.page_count);
    html << " | ";
    AppendPageLink(html, address, "Last", paging.page_count, paging.page < paging.page_count);
    html << "</p>";
    return html;
}

}  // namespace pages
