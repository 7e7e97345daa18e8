#include "http/tls_redirect.h"

#include <gtest/gtest.h>

namespace {

http::Request RequestFor(std::string target, std::string host_line) {
    http::Request request;
    request.method = "GET";
    request.target = std::move(target);
    if (!host_line.empty()) request.headers.push_back(std::move(host_line));
    request.local_ip = "192.0.2.7";
    return request;
}

TEST(TlsRedirect, GoesToTheSameHostAndTargetOnTheTlsPort) {
    struct Case {
        const char* target;
        const char* host_line;
        int port;
        const char* address;
    };
    const Case cases[] = {
        {"/", "Host: mail.example.com:8080", 8443, "https://mail.example.com:8443/"},
        {"/?model=status&x=%20", "host: 10.0.0.1", 8443, "https://10.0.0.1:8443/?model=status&x=%20"},
        {"/a.css", "Host: [2001:db8::1]:80", 443, "https://[2001:db8::1]/a.css"},
        // Without a usable Host header, the address the client reached.
        {"/", "", 8443, "https://192.0.2.7:8443/"},
        {"/", "Host: evil.example\r\nSet-Cookie: a", 8443, "https://192.0.2.7:8443/"},
        {"/", "Host: a b", 8443, "https://192.0.2.7:8443/"},
        {"/", "Host: [::1", 8443, "https://192.0.2.7:8443/"},
        // Bytes a header line cannot carry are percent-encoded.
        {"/x\ry\nz\x80", "Host: h", 8443, "https://h:8443/x%0Dy%0Az%80"},
        {"*", "Host: h", 8443, "https://h:8443/*"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        SCOPED_TRACE(c.host_line);
        EXPECT_EQ(http::TlsAddressOf(RequestFor(c.target, c.host_line), c.port), c.address);
    }
}

TEST(TlsRedirect, IsA302WithoutBodyThatNoCacheKeeps) {
    const auto response = http::RedirectToTls(RequestFor("/", "Host: h"), 8443);
    EXPECT_EQ(response.status, 302);
    EXPECT_EQ(response.headers,
              (std::vector<std::string>{"Location: https://h:8443/", "Cache-Control: no-store"}));
    EXPECT_TRUE(response.body.empty());
}

}  // namespace
