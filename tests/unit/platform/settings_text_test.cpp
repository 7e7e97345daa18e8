#include "platform/settings_text.h"

#include <gtest/gtest.h>

#include "platform/locale.h"

namespace {

// "Büro" in the form file names take here: UTF-8 on POSIX, the system's code page (1252 under the
// tests' Wine) on Windows.
std::string BueroAsFileName() {
    return platform::FileNameCharset() == "UTF-8" ? "B\xC3\xBCro" : "B\xFCro";
}

TEST(SettingsFileText, EveryFormAnEditorSavesComesOutAsFileNamesTakeIt) {
    if (platform::FileNameCharset() != "UTF-8" && platform::AnsiCodePage() != 1252)
        GTEST_SKIP() << "the expected bytes are those of code page 1252";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"UTF-8 with its mark",
         "\xEF\xBB\xBF"
         "B\xC3\xBCro"},
        {"UTF-8 without a mark", "B\xC3\xBCro"},
        {"UTF-16 LE", std::string("\xFF\xFE"
                                  "B\0\xFC\0r\0o\0",
                                  10)},
        {"UTF-16 BE", std::string("\xFE\xFF\0B\0\xFC\0r\0o", 10)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = platform::SettingsFileText(c.bytes);
        ASSERT_TRUE(text.ok()) << text.Error().text;
        EXPECT_EQ(text.Value(), BueroAsFileName());
    }
}

TEST(SettingsFileText, TextWithoutAMarkThatIsNotUtf8IsTakenAsItIs) {
    for (const std::string bytes : {"B\xFCro", "plain ASCII", "\xC3("}) {
        SCOPED_TRACE(bytes);
        const auto text = platform::SettingsFileText(bytes);
        ASSERT_TRUE(text.ok());
        EXPECT_EQ(text.Value(), bytes);
    }
}

TEST(SettingsFileText, AMarkOfUtf8OverTextThatIsNotIsAnError) {
    const auto text = platform::SettingsFileText(
        "\xEF\xBB\xBF"
        "B\xFCro");
    ASSERT_FALSE(text.ok());
    EXPECT_EQ(text.Error().text, "it starts with the mark of UTF-8, but is not UTF-8 throughout");
}

// Corvane's files stay in the system's code page; a mark says what to convert from.
TEST(SystemCodePageText, AMarkedFileIsConvertedToTheSystemsCodePageAndAnyOtherTakenAsItIs) {
    if (platform::AnsiCodePage() != 1252) GTEST_SKIP() << "the expected bytes are those of code page 1252";
    EXPECT_EQ(platform::SystemCodePageText("\xEF\xBB\xBF"
                                           "B\xC3\xBCro"),
              "B\xFCro");
    EXPECT_EQ(platform::SystemCodePageText(std::string("\xFF\xFE"
                                                       "B\0\xFC\0",
                                                       6)),
              "B\xFC");
    EXPECT_EQ(platform::SystemCodePageText("B\xC3\xBCro"), "B\xC3\xBCro") << "no mark: the code page's";
}

}  // namespace
