#include "http/cross_site.h"

#include <gtest/gtest.h>

namespace {

TEST(CrossSite, AnotherHostNamedByOriginOrRefererOrAnotherSiteByFetchMetadataIsCrossSite) {
    struct Case {
        const char* host;
        const char* origin;
        const char* referer;
        bool cross_site;
        const char* fetch_site = "";
    };
    const Case cases[] = {
        {"mail.example:8080", "", "", false},  // a request from no page at all
        {"mail.example:8080", "http://mail.example:8080", "", false},
        {"mail.example:8080", "", "http://MAIL.example:8080/?action=mailbox&x=http://evil", false},
        {"mail.example", "http://mail.example:80", "http://mail.example/index.html", false},
        {"mail.example:8080", "http://evil.example:8080", "", true},
        {"mail.example:8080", "", "http://evil.example/mail.example:8080", true},
        {"mail.example:8080", "http://mail.example:8081", "", true},
        {"mail.example:8080", "http://mail.example:8080", "http://evil.example/", true},
        {"mail.example:8080", "http://mail.example:8080@evil.example", "", true},
        {"mail.example:8080", "null", "", true},  // a sandboxed page or a redirect names no host
        {"mail.example:8080", "mail.example:8080", "", true},
        {"", "http://mail.example:8080", "", true},
        // A navigation from another site whose page suppressed Origin and Referer.
        {"mail.example:8080", "", "", true, "cross-site"},
        {"mail.example:8080", "", "", true, "same-site"},
        {"mail.example:8080", "", "", true, " Cross-Site "},
        {"mail.example:8080", "", "", true, "something-new"},
        {"mail.example:8080", "", "", false, "same-origin"},
        {"mail.example:8080", "", "", false, "none"},  // typed into the address bar, or a bookmark
        {"mail.example:8080", "http://mail.example:8080", "", false, "same-origin"},
        // The browser's word does not clear a request whose Origin names another host.
        {"mail.example:8080", "http://evil.example", "", true, "same-origin"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.host) + " / " + c.origin + " / " + c.referer + " / " + c.fetch_site);
        EXPECT_EQ(http::IsCrossSite({c.host, c.origin, c.referer, c.fetch_site}), c.cross_site);
    }
}

}  // namespace
