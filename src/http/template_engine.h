// Generated pages inside the web root's templates: the template's head, the generated HTML at
// the marker, the template's tail.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "http/params.h"
#include "http/response.h"
#include "http/template_head.h"
#include "platform/files.h"

namespace http {

inline constexpr std::string_view kDefaultTemplate = "template.html";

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
    // The session's form token, which every form of the page gets as a hidden field; empty: none.
    std::string_view form_token = {};
};

// The page in the template named by the first "template" parameter, else in the one the page
// asks for. Every line of the head and of the page is sent with CR LF, as the template's tail is.
// With a page charset, the html is in it already; the template is converted, its head declares
// that charset, and the Content-type names it. The head takes the page's title and marks its menu
// link. Every form of the whole page gets the session's form token.
Response RunTemplateEngine(const Params& params, std::string_view html, const TemplateSite& site,
                           std::string_view template_name = kDefaultTemplate, const PageHead& page = {});

}  // namespace http
