// Requests that change something are served only when they come from this site's own pages, or
// from no page at all: a form of another site must not save, delete or control anything here.
// Which requests change something the pages that answer them declare.
#pragma once

#include <string_view>

namespace http {

// The request headers that tell where a request comes from; empty when not sent.
struct RequestSource {
    std::string_view host;
    std::string_view origin;
    std::string_view referer;
    std::string_view fetch_site;  // Sec-Fetch-Site
};

// True when an Origin or Referer header is given and names another host than the Host header
// (an Origin of "null" names none), or when the browser says the request comes from another
// site. A request with none of these headers comes from no page at all (a script, curl).
bool IsCrossSite(const RequestSource& source);

}  // namespace http
