// The cross-site check.
#include "http/cross_site.h"

#include <string>

#include "text/text.h"

namespace http {
namespace {

// host[:port] in upper case, without the port the scheme implies.
std::string Authority(std::string_view host_and_port, std::string_view scheme) {
    std::string authority = text::ToUpper(text::TrimView(host_and_port));
    const std::string_view default_port = text::EqualsIgnoreCase(scheme, "https") ? ":443" : ":80";
    if (authority.ends_with(text::ToUpper(default_port)))
        authority.resize(authority.size() - default_port.size());
    return authority;
}

// The host and port an Origin or Referer names, with its scheme; empty when it names none.
std::string AuthorityOfUrl(std::string_view url) {
    const std::size_t scheme_end = url.find("://");
    if (scheme_end == std::string_view::npos) return {};
    const std::string_view scheme = url.substr(0, scheme_end);
    std::string_view rest = url.substr(scheme_end + 3);
    rest = rest.substr(0, rest.find_first_of("/?#"));
    // Credentials in the address are not part of its host.
    if (const std::size_t at = rest.rfind('@'); at != std::string_view::npos) rest.remove_prefix(at + 1);
    return Authority(rest, scheme);
}

}  // namespace

bool IsCrossSite(const RequestSource& source) {
    // A page can suppress both Origin and Referer (a no-referrer policy on a navigation), but not
    // the browser's own word on where the request comes from.
    const std::string_view fetch_site = text::TrimView(source.fetch_site);
    if (!fetch_site.empty() && !text::EqualsIgnoreCase(fetch_site, "same-origin") &&
        !text::EqualsIgnoreCase(fetch_site, "none"))
        return true;
    const std::string own = Authority(source.host, "http");
    for (const std::string_view named : {text::TrimView(source.origin), text::TrimView(source.referer)}) {
        if (named.empty()) continue;
        const std::string authority = AuthorityOfUrl(named);
        if (authority.empty() || own.empty() || authority != own) return true;
    }
    return false;
}

}  // namespace http
