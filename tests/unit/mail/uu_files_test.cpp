#include "mail/uu_files.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// "Hello, old gateway!\n" uuencoded.
constexpr std::string_view kEncoded = "42&5L;&\\L(&]L9\"!G871E=V%Y(0H \r\n`\r\n";
constexpr std::string_view kDecoded = "Hello, old gateway!\n";

std::string Block(std::string_view begin_line) {
    return std::string(begin_line) + "\r\n" + std::string(kEncoded) + "end\r\n";
}

TEST(UuFiles, CompleteBlocksAreFilesWithTheirNamesAndSizes) {
    struct Case {
        std::string text;
        std::vector<std::string> names;
    };
    const Case cases[] = {
        {"Two files:\r\n" + Block("begin 644 notes.txt") + "between\r\n" + Block("begin 0600 b.bin") +
             "bye\r\n",
         {"notes.txt", "b.bin"}},
        // The sender's folders go; LF line ends are lines too.
        {Block("begin 644 C:\\temp\\../x.txt"), {"x.txt"}},
        {"begin 644 lf.txt\n42&5L;&\\L(&]L9\"!G871E=V%Y(0H \n`\nend\n", {"lf.txt"}},
        // No mode, a mode that is not octal, no name, no end, or not at the line's start: text.
        {Block("begin notes.txt"), {}},
        {Block("begin 999 notes.txt"), {}},
        {Block("begin 644 "), {}},
        {"begin 644 cut.txt\r\n" + std::string(kEncoded), {}},
        {" " + Block("begin 644 indented.txt"), {}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::PrintToString(c.text));
        const std::vector<mail::UuFile> files = mail::FindUuFiles(c.text);
        std::vector<std::string> names;
        for (const auto& file : files) {
            names.push_back(file.name);
            EXPECT_EQ(file.size, kDecoded.size());
            EXPECT_EQ(mail::DecodeUuFile(c.text, file), kDecoded);
            EXPECT_TRUE(c.text.substr(file.begin).starts_with("begin "));
            EXPECT_TRUE(c.text.substr(0, file.end).ends_with("end\r\n") ||
                        c.text.substr(0, file.end).ends_with("end\n"));
        }
        EXPECT_EQ(names, c.names);
    }
}

TEST(UuFiles, TheTextWithoutThemNamesEachWhereItStood) {
    const std::string text =
        "Two files:\r\n" + Block("begin 644 a.txt") + "between\r\n" + Block("begin 644 b.txt");
    EXPECT_EQ(mail::WithoutUuFiles(text, mail::FindUuFiles(text)),
              "Two files:\r\n[Attachment: a.txt]\r\nbetween\r\n[Attachment: b.txt]\r\n");
}

TEST(UuFiles, ATextNamesABoundedNumberOfFiles) {
    std::string text;
    for (std::size_t i = 0; i < mail::kMaxUuFilesPerText + 5; ++i)
        text += Block("begin 644 f" + std::to_string(i));
    EXPECT_EQ(mail::FindUuFiles(text).size(), mail::kMaxUuFilesPerText);
}

}  // namespace
