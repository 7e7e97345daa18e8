#include "text/html.h"

#include <gtest/gtest.h>

namespace {

TEST(HtmlEscape, ShowsEveryValueAsItStandsAndEscapesNothingTwice) {
    struct Case {
        const char* value;
        const char* html;
    };
    const Case cases[] = {
        // An entity written in a message is text, not markup the page may interpret.
        {"Tom &lt;b&gt; &amp; Jerry", "Tom &amp;lt;b&amp;gt; &amp;amp; Jerry"},
        {"<script>alert('x')</script>", "&lt;script&gt;alert(&#39;x&#39;)&lt;/script&gt;"},
        {"a \"quoted\" value", "a &quot;quoted&quot; value"},
        {"&&", "&amp;&amp;"},
        {"plain text", "plain text"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(text::HtmlEscape(c.value), c.html);
        std::string appended = "<p>";
        text::AppendHtmlEscaped(appended, c.value);
        EXPECT_EQ(appended, std::string("<p>") + c.html);
    }
}

TEST(UrlEncode, LeavesOnlyUnreservedCharacters) {
    EXPECT_EQ(text::UrlEncode("a b&c=d/\"e'<f>~-._"), "a%20b%26c%3Dd%2F%22e%27%3Cf%3E~-._");
    EXPECT_EQ(text::UrlEncode("\xE9\x01"), "%E9%01");
}

}  // namespace
