#include "mail/charset_conversion.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/iconv.h"

namespace {

using mail::CharsetId;
using mail::ConvertCharsetText;
using namespace std::string_literals;

std::string BuiltIn(const std::string& text, CharsetId from, CharsetId to) {
    return ConvertCharsetText(text, from, to, nullptr);
}

struct Case {
    const char* label;
    std::string text;
    CharsetId from;
    CharsetId to;
    std::string expected;
};

// Texts on which the library and the built-in conversion must agree, whichever runs.
const Case kCommonCases[] = {
    {"Latin-1 e acute stays E9", "caf\xE9", CharsetId::kIso8859_1, CharsetId::kWindows1252, "caf\xE9"},
    {"UTF-8 to Windows-1252", "Gr\xC3\xBC\xC3\x9F \xE2\x82\xAC", CharsetId::kUtf8, CharsetId::kWindows1252,
     "Gr\xFC\xDF \x80"},
    {"Windows-1252 to UTF-8", "\x80 \x93x\x94", CharsetId::kWindows1252, CharsetId::kUtf8,
     "\xE2\x82\xAC \xE2\x80\x9Cx\xE2\x80\x9D"},
    {"KOI8-R to Windows-1251", "\xF0\xD2\xC9\xD7\xC5\xD4", CharsetId::kKoi8R, CharsetId::kWindows1251,
     "\xCF\xF0\xE8\xE2\xE5\xF2"},
    {"ISO-8859-2 to Windows-1250", "\xA3 \xB1 \xA9 \xBC", CharsetId::kIso8859_2, CharsetId::kWindows1250,
     "\xA3 \xB9 \x8A \x9F"},
    {"852 to UTF-8", "\xA5\x86", CharsetId::kCp852, CharsetId::kUtf8, "\xC4\x85\xC4\x87"},
    {"UTF-8 to UCS-2LE", "A\xC3\xA9", CharsetId::kUtf8, CharsetId::kUcs2Le, "A\0\xE9\0"s},
    {"UCS-2LE to UTF-8", "A\0\xAC\x20"s, CharsetId::kUcs2Le, CharsetId::kUtf8, "A\xE2\x82\xAC"},
    {"UCS-2 big endian to UTF-8", "\0A\x20\xAC"s, CharsetId::kUcs2, CharsetId::kUtf8, "A\xE2\x82\xAC"},
    {"UCS-4 big endian to Latin-1", "\0\0\0A\0\0\0\xE9"s, CharsetId::kUcs4, CharsetId::kIso8859_1, "A\xE9"},
    {"UTF-16 little-endian mark",
     "\xFF\xFE"
     "A\0\xAC\x20"s,
     CharsetId::kUtf16, CharsetId::kUtf8, "A\xE2\x82\xAC"},
    {"UTF-16 big-endian mark", "\xFE\xFF\0A"s, CharsetId::kUtf16, CharsetId::kUtf8, "A"},
    {"UTF-32 little-endian mark",
     "\xFF\xFE\0\0"
     "A\0\0\0"s,
     CharsetId::kUtf32, CharsetId::kUtf8, "A"},
    {"UTF-16LE", "\xE9\0"s, CharsetId::kUtf16Le, CharsetId::kIso8859_1, "\xE9"},
    {"beyond the BMP is dropped",
     "a\xF0\x9F\x98\x80"
     "b",
     CharsetId::kUtf8, CharsetId::kIso8859_1, "ab"},
    {"malformed UTF-8 is dropped",
     "a\xFF"
     "b\xC3(c\xE0\x80\xAF"
     "d\xED\xA0\x80"
     "e\xE2\x82",
     CharsetId::kUtf8, CharsetId::kWindows1252, "ab(cde"},
};

TEST(ConvertCharsetText, BuiltInAndLibraryAgree) {
    for (const auto& c : kCommonCases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BuiltIn(c.text, c.from, c.to), c.expected);
        EXPECT_EQ(ConvertCharsetText(c.text, c.from, c.to), c.expected);
    }
}

TEST(ConvertCharsetText, BuiltInWritesUnderscoreForWhatTheTargetCannotHold) {
    const Case cases[] = {
        {"euro in Latin-1", "1 \xE2\x82\xAC", CharsetId::kUtf8, CharsetId::kIso8859_1, "1 _"},
        {"smiley in Windows-1252", "\xE2\x98\xBA!", CharsetId::kUtf8, CharsetId::kWindows1252, "_!"},
        {"euro in the 1987 Greek", "\xE2\x82\xAC", CharsetId::kUtf8, CharsetId::kIso8859_7, "_"},
        {"undefined byte", "\xA4", CharsetId::kIso8859_7, CharsetId::kWindows1253, "_"},
        {"undefined byte to UTF-8", "\x81", CharsetId::kWindows1252, CharsetId::kUtf8, "\xEF\xBF\xBD"},
        {"table-less charset as Latin-1", "\xE9\xC4", CharsetId::kMacArabic, CharsetId::kUtf8,
         "\xC3\xA9\xC3\x84"},
        {"Kamenicky", "\x80\xA8\xB0", CharsetId::kCp895, CharsetId::kUtf8, "\xC4\x8C\xC5\xA1\xE2\x96\x91"},
        {"to Kamenicky", "\xC5\xAF\xC3\xA4\xC5\x81", CharsetId::kUtf8, CharsetId::kCp895, "\x96\x84_"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BuiltIn(c.text, c.from, c.to), c.expected);
    }
}

TEST(ConvertCharsetText, EqualCharsetsLeaveTheTextAlone) {
    EXPECT_EQ(ConvertCharsetText("a\xFF\xC3", CharsetId::kUtf8, CharsetId::kUtf8), "a\xFF\xC3");
    // US-ASCII is ISO-8859-1: its 8-bit bytes pass.
    EXPECT_EQ(ConvertCharsetText("\xE9", mail::CharsetFromName("us-ascii"), CharsetId::kIso8859_1), "\xE9");
}

// UTF-8 on one side, UTF-7 or mUTF-7 on the other.
struct SevenBitCase {
    const char* seven_bit;
    const char* utf8;
};

TEST(ConvertCharsetText, Utf7DecodesAndEncodes) {
    const SevenBitCase cases[] = {
        {"Hi Mom -+Jjo--+ACE-", "Hi Mom -\xE2\x98\xBA-!"},
        {"A+ImIDkQ.", "A\xE2\x89\xA2\xCE\x91."},
        {"+ZeVnLIqe-", "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
        {"1 +- 1 +AD0 2", "1 + 1 = 2"},
        {"x+Jjo-/", "x\xE2\x98\xBA/"},
        {"+JjoAKw-x", "\xE2\x98\xBA+x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seven_bit);
        EXPECT_EQ(BuiltIn(c.seven_bit, CharsetId::kUtf7, CharsetId::kUtf8), c.utf8);
        EXPECT_EQ(BuiltIn(c.utf8, CharsetId::kUtf8, CharsetId::kUtf7), c.seven_bit);
    }
    // Set O may come unshifted, a run may end without "-", and what UCS-2 cannot hold goes.
    EXPECT_EQ(BuiltIn("Hi Mom -+Jjo--!", CharsetId::kUtf7, CharsetId::kUtf8), "Hi Mom -\xE2\x98\xBA-!");
    EXPECT_EQ(BuiltIn("+AOk.", CharsetId::kUtf7, CharsetId::kIso8859_1), "\xE9.");
    EXPECT_EQ(BuiltIn("a+2D3eAQ-b\xE9", CharsetId::kUtf7, CharsetId::kUtf8), "ab");
}

// UTF-7 leaves an encoder free where it ends a base64 run: the C library leaves out a "-" that
// nothing needs and takes a "+" into the run, Windows always writes the "-" and ends the run
// before a "+". So each side reads what the other wrote.
TEST(ConvertCharsetText, Utf7AgreesWithTheLibrary) {
    const platform::Iconv* iconv = platform::SystemIconv();
    if (iconv == nullptr) GTEST_SKIP() << "no iconv library";
    const char* texts[] = {
        "Hi Mom -\xE2\x98\xBA-!",
        "\xE2\x98\xBA+x",
        "x\xE2\x98\xBA/y",
        "\xE2\x82\xAC-",
        "a\tb\r\n~\\",
        "\xC3\xA9\xC3\xA8 ",
        "plain ascii, (really)?",
        "+++",
    };
    for (const char* text : texts) {
        SCOPED_TRACE(text);
        const auto library = iconv->Convert(text, "UTF-7", "UTF-8");
        ASSERT_TRUE(library);
        const std::string ours = BuiltIn(text, CharsetId::kUtf8, CharsetId::kUtf7);
        EXPECT_EQ(BuiltIn(*library, CharsetId::kUtf7, CharsetId::kUtf8), text);
        EXPECT_EQ(iconv->Convert(ours, "UTF-8", "UTF-7"), text) << ours;
    }
}

const SevenBitCase kMutf7Cases[] = {
    {"&AMk-t&AOk-", "\xC3\x89t\xC3\xA9"},
    {"~peter/mail/&U,BTFw-/&ZeVnLIqe-",
     "~peter/mail/\xE5\x8F\xB0\xE5\x8C\x97/\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E"},
    {"Tom &- Jerry", "Tom & Jerry"},
    {"&AOk-&-", "\xC3\xA9&"},
    {"&AOkAAQ-", "\xC3\xA9\x01"},
};

TEST(ConvertCharsetText, ModifiedUtf7DecodesAndEncodes) {
    for (const auto& c : kMutf7Cases) {
        SCOPED_TRACE(c.seven_bit);
        EXPECT_EQ(BuiltIn(c.seven_bit, CharsetId::kMutf7, CharsetId::kUtf8), c.utf8);
        EXPECT_EQ(BuiltIn(c.utf8, CharsetId::kUtf8, CharsetId::kMutf7), c.seven_bit);
    }
    EXPECT_EQ(mail::CharsetFromName("x-mutf-7"), CharsetId::kMutf7);
}

TEST(ConvertCharsetText, ModifiedUtf7AgreesWithTheLibrary) {
    const platform::Iconv* iconv = platform::SystemIconv();
    // Windows has no code page for it.
    if (iconv == nullptr || !iconv->Convert("a", "UTF-7-IMAP", "UTF-8"))
        GTEST_SKIP() << "the library has no UTF-7-IMAP";
    for (const auto& c : kMutf7Cases) {
        SCOPED_TRACE(c.seven_bit);
        EXPECT_EQ(iconv->Convert(c.utf8, "UTF-7-IMAP", "UTF-8"), c.seven_bit);
        EXPECT_EQ(iconv->Convert(c.seven_bit, "UTF-8", "UTF-7-IMAP"), c.utf8);
    }
}

TEST(ConvertCharsetText, AsciiPassesUnchangedOnlyBetweenCharsetsThatKeepIt) {
    const Case cases[] = {
        {"to UTF-7", "a+b", CharsetId::kUtf8, CharsetId::kUtf7, "a+-b"},
        {"from UTF-7", "a+-b", CharsetId::kUtf7, CharsetId::kIso8859_1, "a+b"},
        {"to mUTF-7", "a&b", CharsetId::kIso8859_1, CharsetId::kMutf7, "a&-b"},
        {"to UCS-2LE", "AB", CharsetId::kIso8859_1, CharsetId::kUcs2Le, "A\0B\0"s},
        {"between two that keep it", "plain text\r\n", CharsetId::kKoi8R, CharsetId::kWindows1250,
         "plain text\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(BuiltIn(c.text, c.from, c.to), c.expected);
        EXPECT_EQ(ConvertCharsetText(c.text, c.from, c.to), c.expected);
    }
}

// The shortcut for ASCII text must give what the two steps through the library would.
TEST(ConvertCharsetText, LibraryKeepsAsciiInEveryCharsetTakenAsKeepingIt) {
    const platform::Iconv* iconv = platform::SystemIconv();
    if (iconv == nullptr) GTEST_SKIP() << "no iconv library";
    std::string ascii;
    std::string ucs2;
    std::string ucs4;
    for (int c = 0; c < 0x80; ++c) {
        ascii += static_cast<char>(c);
        ucs2 += "\0"s + static_cast<char>(c);
        ucs4 += "\0\0\0"s + static_cast<char>(c);
    }
    for (int i = 0; i <= static_cast<int>(CharsetId::kMutf7); ++i) {
        const auto id = static_cast<CharsetId>(i);
        if (!mail::MapsAsciiToItself(id)) continue;
        const std::string name(mail::CharsetToName(id));
        SCOPED_TRACE(name);
        if (const auto decoded = iconv->Convert(ascii, "UCS-4BE", name)) {
            EXPECT_EQ(*decoded, ucs4);
        }
        if (const auto encoded = iconv->Convert(ucs2, name + "//TRANSLIT", "UCS-2BE", 2)) {
            EXPECT_EQ(*encoded, ascii);
        }
    }
}

// Text cut inside a shift or escape sequence, as any sender can put it in a message, must not
// make a converter read past the text: the output stays within a few bytes per input byte.
TEST(ConvertCharsetText, TextEndingInAShiftOrEscapeSequenceStaysInItsBounds) {
    const std::string tails[] = {
        "\x0E",
        "\x0F",
        "\x1B",
        "\x1B$",
        "\x1B$)",
        "\x1B$)A",
        "\x1B$)A\x0E",
        "\x1B$)A\x0E!",
        "\x1B$*H\x1BN",
        "\x1B$+I\x1BO",
        "\x1B$A",
        "\x1B$B",
        "\x1B(J",
        "\x1B.A\x1BN",
        "\x1B$(D",
        "~",
        "~{",
        "~{!",
        "+",
        "+A",
        "&",
        "&A",
        "\x0E\x0F\x0E",
        "\x8E",
        "\x8F",
        "\xFF",
    };
    const CharsetId targets[] = {CharsetId::kWindows1252, CharsetId::kUtf8, CharsetId::kUcs2Le};
    for (int i = 0; i <= static_cast<int>(CharsetId::kMutf7); ++i) {
        const auto from = static_cast<CharsetId>(i);
        for (const auto& tail : tails) {
            for (const std::string& text : {tail, "ab" + tail, tail + tail}) {
                for (const CharsetId to : targets) {
                    SCOPED_TRACE(std::string(mail::CharsetToName(from)) + " " +
                                 ::testing::PrintToString(text) + " to " +
                                 std::string(mail::CharsetToName(to)));
                    EXPECT_LE(ConvertCharsetText(text, from, to).size(), 8 * text.size());
                    EXPECT_LE(BuiltIn(text, from, to).size(), 8 * text.size());
                }
            }
        }
    }
}

// A character the first plane cannot hold is dropped whole, and the text after it stays in step.
TEST(ConvertCharsetText, CharactersBeyondTheFirstPlaneAreDroppedWhole) {
    const Case cases[] = {
        {"UTF-16LE surrogate pair",
         "a\0\x3D\xD8\x00\xDE"
         "b\0"s,
         CharsetId::kUtf16Le, CharsetId::kUtf8, "ab"},
        {"UTF-16BE surrogate pair", "\xFE\xFF\0a\xD8\x3D\xDE\x00\0b"s, CharsetId::kUtf16, CharsetId::kUtf8,
         "ab"},
        {"UTF-32LE",
         "\xFF\xFE\0\0"
         "a\0\0\0\x00\xF6\x01\0"
         "b\0\0\0"s,
         CharsetId::kUtf32, CharsetId::kUtf8, "ab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ConvertCharsetText(c.text, c.from, c.to), c.expected);
    }
    // Only a library knows GB18030's four-byte form (Wine has no code page for it); skipping a
    // byte of it would leave a digit.
    const platform::Iconv* iconv = platform::SystemIconv();
    if (iconv != nullptr && iconv->Convert("", "UCS-4BE", "GB18030")) {
        EXPECT_EQ(ConvertCharsetText("a\x94\x39\xFC\x36"
                                     "b",
                                     CharsetId::kGb18030, CharsetId::kUtf8),
                  "ab");
    }
}

}  // namespace
