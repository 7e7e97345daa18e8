// Generated pages inside the web root's templates: the template's head, the generated HTML at
// the marker, the template's tail.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <variant>

#include "http/params.h"
#include "http/request.h"
#include "http/response.h"
#include "platform/files.h"

namespace http {

// What the pages made of a request: HTML for the template's marker, or an answer of their own
// (a download).
struct GeneratedPage {
    std::string html;
    int status = 200;  // 404 for a page about something that does not exist
};
using PageAnswer = std::variant<GeneratedPage, Response>;

// The charset generated pages are sent in, when it is not the system's (PageCharset of http.ini).
struct PageCharset {
    std::string name;  // as the Content-type and the templates' declarations give it: "UTF-8"
    // The templates' text, which is in the system's charset, in the page's.
    std::function<std::string(std::string_view)> from_system;
};

struct TemplateSite {
    const platform::Files& files;
    std::string_view root;                      // the Root field
    const PageCharset* page_charset = nullptr;  // none: the system's, which the templates declare
};

// The page in the template named by the first "template" parameter (default "template.html").
// Every line of the head and of the page is sent with CR LF, as the template's tail is. With a
// page charset, the html is in it already; the template is converted, its head declares that
// charset, and the Content-type names it.
Response RunTemplateEngine(const Params& params, std::string_view html, const TemplateSite& site);

// The authenticated user of the request: the Basic user (at most 80 characters) when
// authentication is on, else nobody.
std::string CurrentUserOf(const Request& request, bool require_authentication);

}  // namespace http
