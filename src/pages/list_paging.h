// Sorting and paging of the pages' lists: the column a list is sorted by and which way, the page
// of rows it shows, and the links that change either.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"

namespace pages {

// A column of a list: the key that "sort" names it by, and its heading.
struct ListColumn {
    std::string_view key;  // empty: the list is not sorted by it
    Markup heading;
    bool descending_first;  // numbers and dates: the largest, the newest first
};

// What the request asks of the list: "sort" (a column's key, else the default), "order" ("asc" or
// "desc", else the column's own first way) and "page" (from 1).
struct ListView {
    std::string_view sort;
    bool descending = false;
    int page = 1;
};
ListView ListViewOf(const http::Params& params, std::span<const ListColumn> columns,
                    std::string_view default_key);

// The rows of one page, within the pages there are: a page beyond the last shows the last.
struct Paging {
    int page = 1;
    int page_count = 1;
    int first = 0;  // the index of its first row
    int last = 0;   // one past its last row
};
Paging PagingOf(int count, int page, int page_size);

// The head of the list's table: a link in each sortable heading that sorts by it (the other way
// round for the column sorted by now, which aria-sort names). `address` is the list's without
// "sort", "order" and "page".
Html SortableHead(std::span<const ListColumn> columns, const ListView& view, std::string_view address);

// "First | Previous | Page 2 of 4 | Next | Last", each a link where it leads elsewhere. `address`
// is the list's without "page", its sort included.
Html PagingLinks(std::string_view address, const Paging& paging);

// The list's address with its sort, for PagingLinks.
std::string SortedAddress(std::string_view address, const ListView& view);

}  // namespace pages
