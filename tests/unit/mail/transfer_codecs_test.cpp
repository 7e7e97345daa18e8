#include "mail/transfer_codecs.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    std::string encoded;
    std::string decoded;
};

TEST(DecodeQuotedPrintable, HexEscapesSoftBreaksAndWhatStaysAsItIs) {
    const Case cases[] = {
        {"caf=E9 cr=e8me", "caf\xE9 cr\xE8me"},
        {"soft=\r\nbreak", "softbreak"},
        {"soft=\nbreak", "softbreak"},
        {"soft=\rbreak", "softbreak"},
        {"soft=\n\rbreak", "softbreak"},
        {"a=3D=3db", "a==b"},
        {"a=XYb", "a=XYb"},  // not hex: the "=" stays and decoding goes on
        {"a=4", "a"},        // an "=" in the last two positions ends the output
        {"a=", "a"},
        {"under_score", "under_score"},
        {"line\r\n", "line\r\n"},
        {"=00=FF", std::string("\0\xFF", 2)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(mail::DecodeQuotedPrintable(c.encoded), c.decoded);
    }
}

TEST(DecodeEncodedLines, UUAndXXLinesGiveTheirCountOfBytes) {
    // "M" announces 45 bytes in 60 characters.
    const std::string uu_full = "M" + std::string(60, '!');
    EXPECT_EQ(mail::DecodeUULine(uu_full).size(), 45u);
    const Case uu_cases[] = {
        {"#86)C", "abc"},
        {"$86)C9```", "abcd"},
        {"$86)C9", "abcd"},  // a short line reads as padded with blanks
        {"begin 644 notes.txt", ""},
        {"BEGIN 644 notes.txt", ""},
        {"end", ""},
        {"table", ""},
        {"   ", ""},
        {"`", ""},
    };
    for (const auto& c : uu_cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(mail::DecodeUULine(c.encoded), c.decoded);
    }
    const Case xx_cases[] = {
        {"1MK7X", "abc"}, {"2MK7XN", "abcd"}, {"begin 644 notes.txt", ""}, {"end", ""}, {"+", ""},
    };
    for (const auto& c : xx_cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(mail::DecodeXXLine(c.encoded), c.decoded);
    }
    // Only uuencode has a table line; in xxencode such a line is data.
    EXPECT_FALSE(mail::DecodeXXLine("table").empty());
}

}  // namespace
