#include "http/request_target.h"

#include <gtest/gtest.h>

namespace {

TEST(SplitRequestTarget, DropsSchemeCredentialsAndHost) {
    struct Case {
        const char* target;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"/index.html", "/index.html", ""},
        {"/", "/", ""},
        {"/a/b.gif?x=1&y=2", "/a/b.gif", "x=1&y=2"},
        {"/?action=tools", "/", "action=tools"},
        {"http://host:8080/web/x.html?q", "/web/x.html", "q"},
        {"http://user:pw@host/x", "/x", ""},
        {"host/x", "/x", ""},
        {"*", "/", ""},
        {"/x?a=/b@c", "/x", "a=/b@c"},
        {"/%2e%2e/secret", "/%2e%2e/secret", ""},  // not percent-decoded
        {"/a?", "/a", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const auto split = http::SplitRequestTarget(c.target);
        EXPECT_EQ(split.Path, c.path);
        EXPECT_EQ(split.Query, c.query);
    }
}

}  // namespace
