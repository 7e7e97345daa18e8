// The pages' charset (PageCharset of http.ini) at the three places text crosses it: the forms'
// parameters on their way in, the templates on their way out, and the generated HTML on its way
// out. Everything between compares and stores text in the charset of Corvane's files.
#pragma once

#include <optional>
#include <string>

#include "http/params.h"
#include "http/template_engine.h"
#include "mail/charsets.h"
#include "pages/html.h"
#include "pages/page_request.h"

namespace pages {

// What a form of a page in that charset sent, in the charset of Corvane's files; the parameters
// as they are without one.
http::Params ParamsInFilesCharset(http::Params sent, std::optional<mail::CharsetId> page_charset);

// How the template engine sends the templates, which are in the system's charset, in that charset;
// none without one.
std::optional<http::PageCharset> TemplatesInPageCharset(std::optional<mail::CharsetId> page_charset);

// The page's HTML wholly in the page's charset: what it built of Corvane's text converted, what the
// reader decoded for the page as it is.
std::string InPageCharset(const PageRequest& request, Html html);

}  // namespace pages
