#include "corvane/ini_list.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"

namespace {

using corvane::TIniList;

TEST(TIniList, ParsesLinesAsCorvaneDoes) {
    const std::string long_value(140, 'v');
    const std::string contents =
        "top : before any section\r\n"
        "[general]\r\n"
        "Mailqueue : X\r\n"
        "logfile : C:\\LOGS\\A.LOG # old\r\n"
        "  \t trimmed\t:\t value \x01\r\n"
        "# comment : no\r\n"
        "; comment : no\r\n"
        "semi : a ; b # c\r\n"
        "no separator here\r\n"
        "dup : first\r\n"
        "dup : second\r\n"
        "colons : a:b\r\n"
        "long : " +
        long_value +
        "\n"
        "[broken\r\n"
        "still : general\r"
        "[ Spaced ] trailing\r\n"
        "inner : spaced\r\n"
        "[" +
        std::string(130, 'a') +
        "]\r\n"
        "after : cut section line\r\n";
    const TIniList ini = TIniList::FromText(contents, ':');

    struct Case {
        const char* section;
        const char* key;
        std::string expected;
    };
    const Case cases[] = {
        {"", "top", "before any section"},
        {"General", "mailqueue", "X"},
        {"GENERAL", "LOGFILE", "C:\\LOGS\\A.LOG"},
        {"general", "trimmed", "value"},
        {"general", "# comment", ""},
        {"general", "semi", "a"},
        {"general", "no separator here", ""},
        {"general", "dup", "first"},
        {"general", "colons", "a:b"},
        // "long : " takes 7 of the 128 characters the line is cut to.
        {"general", "long", std::string(121, 'v')},
        {"general", "still", "general"},
        {"spaced", "inner", "spaced"},
        {"spaced", "after", "cut section line"},
        {"", "mailqueue", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.section) + "/" + c.key);
        EXPECT_EQ(ini.FindValue(c.section, c.key), c.expected);
    }
}

// ASCII text as UTF-16 LE with its mark.
std::string Utf16Le(std::string_view ascii) {
    std::string out = "\xFF\xFE";
    for (const char c : ascii)
        out += std::string{c, '\0'};
    return out;
}

// A Corvane ini file an editor saved with a byte-order mark: the mark is no part of the first
// section's name, and the values come in the system's code page, as Corvane's files hold them.
TEST(TIniList, AFileWithAByteOrderMarkIsReadInTheSystemsCodePage) {
    const struct {
        const char* name;
        std::string contents;
    } cases[] = {
        {"UTF-8", "\xEF\xBB\xBF[General]\r\nmyname : mail.example.test\r\n"},
        {"UTF-16 LE", Utf16Le("[General]\r\nmyname : mail.example.test\r\n")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TIniList list = TIniList::FromText(c.contents, ':');
        EXPECT_EQ(list.FindValue("General", "myname"), "mail.example.test");
    }
}

TEST(TIniList, ReadStringTakesTheDefaultForAMissingOrEmptyValue) {
    const TIniList ini = TIniList::FromText("[Corvane]\r\nscratch:\r\nmyname: mx\r\n: nameless\r\n", ':');
    EXPECT_EQ(ini.ReadString("Corvane", "scratch", "default"), "default");
    EXPECT_EQ(ini.ReadString("Corvane", "absent", "default"), "default");
    EXPECT_EQ(ini.ReadString("Corvane", "myname", "default"), "mx");
    EXPECT_EQ(ini.FindValue("Corvane", ""), "");
}

TEST(TIniList, ReadSectionListsKeysInFileOrder) {
    const TIniList ini =
        TIniList::FromText("[A]\r\nk1 = v1\r\nk2 =\r\n[B]\r\nk3 = v3\r\n[a]\r\nk4 = v4\r\n", '=');
    EXPECT_EQ(ini.ReadSection("a", false), "k1\r\nk2\r\nk4\r\n");
    EXPECT_EQ(ini.ReadSection("A", true), "k1 v1\r\nk2 \r\nk4 v4\r\n");
    EXPECT_EQ(ini.ReadSection("C", true), "");
    EXPECT_EQ(ini.ReadSection("", true), "");
}

TEST(TIniList, CommentCharacterAsSeparatorMakesEachLineAKey) {
    const TIniList ini = TIniList::FromText(
        "[Protocols]\r\nc:\\corvane\\corvanes.dll\r\n c:\\corvane\\corvanep.dll # POP3 "
        "\r\n#c:\\corvane\\corvanei.dll\r\n",
        '#');
    ASSERT_EQ(ini.entries().size(), 2u);
    EXPECT_EQ(ini.entries()[0].key, "c:\\corvane\\corvanes.dll");
    EXPECT_EQ(ini.entries()[1].key, "c:\\corvane\\corvanep.dll");
    EXPECT_EQ(ini.entries()[1].value, "");
    EXPECT_EQ(ini.ReadSection("protocols", false),
              "c:\\corvane\\corvanes.dll\r\nc:\\corvane\\corvanep.dll\r\n");
}

TEST(TIniList, LoadsAFileAndReadsAMissingOneAsEmpty) {
    testing_support::TempDir temp;
    temp.Write("a.ini", "[Junkward]\nlogfile=C:\\jw.log\n");
    const platform::Files files;
    const TIniList ini(files, temp.str() + "\\A.INI", '=');
    EXPECT_EQ(ini.FindValue("junkward", "LOGFILE"), "C:\\jw.log");
    EXPECT_TRUE(TIniList(files, temp.str() + "\\missing.ini", '=').entries().empty());
}

}  // namespace
