// The template's head made the page's own: the page's title before the template's, and the menu's
// link to the page marked as the current one.
#pragma once

#include <string>
#include <string_view>

namespace http {

struct PageHead {
    std::string_view title;  // HTML in the head's charset; empty: the template's title alone
    std::string_view menu;   // the href of the menu's link to the page, as the template writes it
};

// The head with the title before the text of its <title>, joined by a dash, and the first link of
// its <nav> whose href is the menu's marked with aria-current="page". What the head lacks stays so.
std::string MarkPageInHead(std::string_view head, const PageHead& page);

}  // namespace http
