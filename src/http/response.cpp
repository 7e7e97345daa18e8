// Shared pieces of responses.
#include "http/response.h"

#include <algorithm>

#include "platform/date_text.h"
#include "text/text.h"

namespace http {

std::string StatusLine(int code) {
    return "HTTP/1.0 " + std::to_string(code) + "\r\n";
}

std::string FixedHeaderLines(std::uint64_t content_size, std::string_view realm,
                             const platform::LocalTime& now) {
    const std::string size = std::to_string(content_size);
    std::string lines = "Content-size: " + size + "\r\nContent-Length: " + size + "\r\n";
    lines += "Connection: close\r\n";
    lines += "Date: " + platform::FormatRfc822Date(now) + "\r\n";
    lines += "Server: Quellnet HTTP server\r\n";
    if (!realm.empty()) lines += "WWW-Authenticate: Basic realm=\"" + std::string(realm) + "\"\r\n";
    lines += "\r\n";
    return lines;
}

std::string ResponseHead(int code, const std::vector<std::string>& headers, std::uint64_t content_size,
                         std::string_view realm, const platform::LocalTime& now) {
    std::string head = StatusLine(code);
    for (const auto& line : headers)
        head.append(line).append("\r\n");
    head += FixedHeaderLines(content_size, realm, now);
    return head;
}

std::string ErrorPage(std::string_view heading) {
    return "<html><head><title>Error</title></head><body><h1>" + std::string(heading) + "</h1></body></html>";
}

void ForbidFraming(std::vector<std::string>& headers) {
    const auto has = [&headers](std::string_view name) {
        return std::any_of(headers.begin(), headers.end(), [name](const std::string& line) {
            return text::StartsWithIgnoreCase(line, name);
        });
    };
    if (!has("X-Frame-Options:")) headers.emplace_back("X-Frame-Options: DENY");
    if (!has("Content-Security-Policy:"))
        headers.emplace_back("Content-Security-Policy: frame-ancestors 'none'");
}

std::vector<std::string> ErrorPageHeaders() {
    std::vector<std::string> headers;
    ForbidFraming(headers);
    return headers;
}

}  // namespace http
