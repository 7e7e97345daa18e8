// The search box of the administrator's lists: a form the server answers with the matching rows,
// which listfilter.js of the web root also applies while the user types.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "http/params.h"
#include "pages/html.h"

namespace pages {

// The "search" parameter, trimmed.
std::string SearchText(const http::Params& params);

// Whether any of the fields holds the search text, letter case aside; an empty search matches.
bool MatchesSearch(std::string_view search, std::initializer_list<std::string_view> fields);

// A field the form sends beside the search text, for a list that the action alone does not name.
struct HiddenField {
    Markup name;
    std::string_view value;
};

// The form that sends the action (and the hidden fields) with the search text, for the list table
// with the id.
Html ListSearchForm(Markup action, Markup table_id, std::string_view search,
                    std::initializer_list<HiddenField> hidden = {});

}  // namespace pages
