#include "pages/rendered_message_cache.h"

#include <gtest/gtest.h>

#include <string>

#include "../mail/mail_fixture.h"

namespace {

pages::RenderedMessage Rendered(std::string_view body) {
    pages::RenderedMessage rendered;
    rendered.body << body;
    return rendered;
}

// The bound holds whatever is kept: the least recently used go first, and a message too large to
// share the bound with others is not kept at all.
TEST(RenderedMessageCache, StaysWithinItsBoundDroppingTheLeastRecentlyUsed) {
    const mail::MailLocale locale = mail_testing::EnglishLocale();
    const std::string source(3000, 's');
    pages::RenderedMessageCache cache(128 * 1024);  // some thirty of these
    const auto keep = [&](const std::string& name) {
        cache.Keep(name, "bob", locale, source, Rendered(std::string(900, 'r')));
    };
    const auto kept = [&](const std::string& name) {
        return cache.Find(name, "bob", locale, source) != nullptr;
    };

    for (int i = 0; i < 15; ++i)
        keep("m" + std::to_string(i));
    EXPECT_TRUE(kept("m0"));  // now the latest used
    for (int i = 15; i < 35; ++i)
        keep("m" + std::to_string(i));
    EXPECT_TRUE(kept("m0"));
    EXPECT_FALSE(kept("m1"));
    EXPECT_TRUE(kept("m7"));
    EXPECT_TRUE(kept("m34"));
    int count = 0;
    for (int i = 0; i < 35; ++i)
        count += kept("m" + std::to_string(i)) ? 1 : 0;
    EXPECT_LE(count * (3000 + 900), 128 * 1024);
    EXPECT_GE(count, 25);

    cache.Keep("large", "bob", locale, std::string(9000, 'l'), Rendered("r"));
    EXPECT_FALSE(cache.Find("large", "bob", locale, std::string(9000, 'l')));
    // Kept again under the same name, a message replaces what was kept before.
    cache.Keep("m34", "bob", locale, "other", Rendered("x"));
    ASSERT_TRUE(cache.Find("m34", "bob", locale, "other"));
    EXPECT_EQ(cache.Find("m34", "bob", locale, "other")->body.str(), "x");
    EXPECT_FALSE(cache.Find("m34", "bob", locale, source));
}

}  // namespace
