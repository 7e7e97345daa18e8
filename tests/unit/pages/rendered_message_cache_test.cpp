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

// A file's stamp alone finds what was rendered from it only when the file was last changed well
// before it was read; one changed about then may be written again within the same clock tick, with
// the same stamp, and is found by its text until a later read finds that text unchanged.
TEST(RenderedMessageCache, TrustsAStampOnlyWhenTheFileWasChangedWellBeforeItWasRead) {
    const mail::MailLocale locale = mail_testing::EnglishLocale();
    constexpr std::int64_t kSecond = 1000000000;
    std::int64_t now = 1000 * kSecond;
    pages::RenderedMessageCache cache(1 << 20, [&now] { return now; });
    const platform::FileStamp old{100, now - 10 * kSecond, now - 10 * kSecond, 7, 1};

    cache.Keep("old", "bob", locale, "text", Rendered("r"), old);
    ASSERT_TRUE(cache.FindByStamp("old", "bob", locale, old));
    EXPECT_EQ(cache.FindByStamp("old", "bob", locale, old)->body.str(), "r");
    struct Changed {
        const char* what;
        platform::FileStamp stamp;
    };
    const Changed changes[] = {
        {"size", {101, old.modified_ns, old.changed_ns, old.file_id, old.device}},
        {"modified a nanosecond later",
         {old.size, old.modified_ns + 1, old.changed_ns, old.file_id, old.device}},
        {"changed a nanosecond later",
         {old.size, old.modified_ns, old.changed_ns + 1, old.file_id, old.device}},
        {"another file renamed over it", {old.size, old.modified_ns, old.changed_ns, 8, old.device}},
        {"on another device", {old.size, old.modified_ns, old.changed_ns, old.file_id, 2}},
    };
    for (const auto& c : changes) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(cache.FindByStamp("old", "bob", locale, c.stamp));
        EXPECT_FALSE(cache.Find("old", "bob", locale, "text", c.stamp));
    }
    EXPECT_FALSE(cache.FindByStamp("old", "carol", locale, old));

    // Written a moment before the read, or its times set back after a change: found by its text only.
    const platform::FileStamp racy[] = {{100, now - kSecond, now - kSecond, 9, 1},
                                        {100, now - 10 * kSecond, now, 10, 1}};
    for (const auto& stamp : racy) {
        SCOPED_TRACE(stamp.file_id);
        const std::string path = "racy" + std::to_string(stamp.file_id);
        cache.Keep(path, "bob", locale, "text", Rendered("r"), stamp);
        EXPECT_FALSE(cache.FindByStamp(path, "bob", locale, stamp));
        EXPECT_FALSE(
            cache.Find(path, "bob", locale, "rewritten", stamp));  // the same stamp, in the same tick
        EXPECT_TRUE(cache.Find(path, "bob", locale, "text", stamp));
    }
    // Read again well after the change, the same text makes the stamp enough.
    now += 10 * kSecond;
    EXPECT_FALSE(cache.FindByStamp("racy9", "bob", locale, racy[0]));
    EXPECT_TRUE(cache.Find("racy9", "bob", locale, "text", racy[0]));
    EXPECT_TRUE(cache.FindByStamp("racy9", "bob", locale, racy[0]));

    // Without a stamp from the system, only the text finds it, however old the file.
    cache.Keep("unstamped", "bob", locale, "text", Rendered("r"));
    EXPECT_FALSE(cache.FindByStamp("unstamped", "bob", locale, {}));
    EXPECT_TRUE(cache.Find("unstamped", "bob", locale, "text"));
    EXPECT_FALSE(cache.Find("unstamped", "bob", locale, "other"));
}

}  // namespace
