// Generated pages inside the web root's templates: the template's head, the dispatcher's HTML
// at the marker, the template's tail; or a download when the dispatcher made no page.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "http/http_thrd.h"
#include "http/params.h"
#include "platform/files.h"

namespace http {

// The response body being built, one line per item; each is sent followed by CR LF.
using Output = std::vector<std::string>;

// Adds html at the end of the output's text: its line breaks make further lines.
void AppendHtml(Output& output, std::string_view html);

// The pages behind the template, given per request.
struct PageServices {
    // Appends the generated page to output, or empties output to ask for a download.
    std::function<void(Params& params, Output& output, std::string_view web_root,
                       std::string_view current_user)>
        dispatch;
    // Fill the worker's headers and body with the prepared download: the whole message when the
    // request names "streammsg", else one part.
    std::function<void(Params& params, TTCPHttpThrd& worker)> stream_whole_message;
    std::function<void(Params& params, TTCPHttpThrd& worker)> stream_single_part;
};

struct TemplateSite {
    const platform::Files& files;
    std::string_view root;  // the Root field
    bool require_authentication = true;
};

// Runs the template named by the first "template" parameter (default "template.html").
int RunTemplateEngine(Params& params, TTCPHttpThrd& worker, Output& output, const TemplateSite& site,
                      const PageServices& pages);

// The authenticated user of the request: the Basic user (at most 80 characters) when
// authentication is on, else nobody.
std::string CurrentUserOf(const TTCPHttpThrd& worker, bool require_authentication);

}  // namespace http
