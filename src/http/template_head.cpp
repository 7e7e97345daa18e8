// The page's title and current menu link in the template's head.
#include "http/template_head.h"

#include "text/text.h"

namespace http {

std::string MarkPageInHead(std::string_view head, const PageHead& page) {
    std::string marked(head);
    if (!page.title.empty()) {
        const std::size_t title = text::FindIgnoreCase(marked, "<title>");
        if (title != std::string::npos) {
            const std::size_t text_at = title + 7;
            const bool template_title =
                !text::StartsWithIgnoreCase(std::string_view(marked).substr(text_at), "</title>");
            // An em dash as a reference, which shows in a page of any charset.
            marked.insert(text_at, std::string(page.title) + (template_title ? " &#8212; " : ""));
        }
    }
    if (!page.menu.empty()) {
        const std::size_t nav = text::FindIgnoreCase(marked, "<nav");
        const std::size_t nav_end = nav == std::string::npos ? nav : text::FindIgnoreCase(marked, "</nav>");
        const std::string link = "href=\"" + std::string(page.menu) + "\"";
        const std::size_t at = nav == std::string::npos ? nav : marked.find(link, nav);
        if (at != std::string::npos && (nav_end == std::string::npos || at < nav_end))
            marked.insert(at + link.size(), " aria-current=\"page\"");
    }
    return marked;
}

}  // namespace http
