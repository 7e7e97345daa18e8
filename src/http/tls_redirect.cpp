// The redirect to the TLS port.
#include "http/tls_redirect.h"

#include <cstdio>
#include <string_view>

namespace http {
namespace {

bool IsHostNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.';
}

// The host of a Host header without its port: a name or IPv4 address, or an IPv6 one in
// brackets; empty for anything else, which must not reach the Location line.
std::string HostOf(std::string_view header) {
    if (header.starts_with('[')) {
        const auto close = header.find(']');
        if (close == std::string_view::npos) return {};
        const std::string_view inside = header.substr(1, close - 1);
        if (inside.empty() || inside.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos)
            return {};
        return std::string(header.substr(0, close + 1));
    }
    const std::string_view host = header.substr(0, header.find(':'));
    for (const char c : host)
        if (!IsHostNameCharacter(c)) return {};
    return std::string(host);
}

// The target as it came, with every byte that a URL or a header line cannot carry
// percent-encoded: a lone CR or LF in a request line would otherwise split the Location line.
std::string SafeTarget(std::string_view target) {
    std::string safe;
    for (const char c : target) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F) {
            char escaped[4];
            std::snprintf(escaped, sizeof escaped, "%%%02X", byte);
            safe += escaped;
        } else {
            safe += c;
        }
    }
    if (!safe.starts_with('/')) safe.insert(0, "/");
    return safe;
}

}  // namespace

std::string TlsAddressOf(const Request& request, int tls_port) {
    std::string host = HostOf(request.HeaderValue("Host"));
    if (host.empty()) {
        host = request.local_ip;
        if (host.find(':') != std::string::npos) host = "[" + host + "]";
    }
    const std::string port = tls_port == 443 ? "" : ":" + std::to_string(tls_port);
    return "https://" + host + port + SafeTarget(request.target);
}

Response RedirectToTls(const Request& request, int tls_port) {
    return {302, {"Location: " + TlsAddressOf(request, tls_port), "Cache-Control: no-store"}, {}, {}};
}

}  // namespace http
