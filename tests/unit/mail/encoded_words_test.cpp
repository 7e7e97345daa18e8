#include "mail/encoded_words.h"

#include <gtest/gtest.h>

#include "platform/iconv.h"

namespace {

using mail::CharsetId;

TEST(DecodeEncodedWords, WordsDecodeIntoTheTargetCharset) {
    struct Case {
        const char* header;
        CharsetId target;
        std::string decoded;
    };
    const Case cases[] = {
        // On a Windows-1252 system the Latin-1 byte stays as it is.
        {"=?ISO-8859-1?Q?caf=E9_au_lait?=", CharsetId::kWindows1252, "caf\xE9 au lait"},
        {"=?iso-8859-1?q?caf=E9?=", CharsetId::kUtf8, "caf\xC3\xA9"},
        {"=?UTF-8?B?0J/RgNC40LLQtdGC?=", CharsetId::kWindows1251, "\xCF\xF0\xE8\xE2\xE5\xF2"},
        {"=?UTF-8*en?Q?=C3=A9?=", CharsetId::kWindows1252, "\xE9"},  // a language suffix
        {"=?UTF-8?Q?=E9?=", CharsetId::kIso8859_1, ""},              // "?=" inside the text is not the end
        {"=?x-unknown?Q?=E9?=", CharsetId::kWindows1252, "\xE9"},    // unknown charsets read as Latin-1
        // White space between two words disappears; other text is kept whole.
        {"=?ISO-8859-1?Q?a?= =?ISO-8859-1?Q?b?=", CharsetId::kWindows1252, "ab"},
        {"Re: =?ISO-8859-1?Q?a?=  tail", CharsetId::kWindows1252, "Re: a  tail"},
        {"  =?ISO-8859-1?Q?a?=", CharsetId::kWindows1252, "a"},
        // Malformed words stand as they are.
        {"=?UTF-8?X?abc?= end", CharsetId::kWindows1252, "=?UTF-8?X?abc?= end"},
        {"=?UTF-8?QQ?abc?=", CharsetId::kWindows1252, "=?UTF-8?QQ?abc?="},
        {"open =?UTF-8?Q?abc", CharsetId::kWindows1252, "open =?UTF-8?Q?abc"},
        {"plain text", CharsetId::kWindows1252, "plain text"},
        {"", CharsetId::kWindows1252, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.header);
        EXPECT_EQ(mail::DecodeEncodedWords(c.header, c.target), c.decoded);
    }
}

// A word cut inside a shift sequence gives at most its own bytes, never any of the server's memory:
// a library that reads the charset drops the cut sequence, the built-in tables (which know no
// ISO-2022) read it as Latin-1, and so they do on Windows, which has no code page for this one.
TEST(DecodeEncodedWords, AWordCutInsideAShiftSequenceGivesNothingMore) {
    const platform::Iconv* iconv = platform::SystemIconv();
    const bool library_reads_it = iconv != nullptr && iconv->Convert("", "UCS-4BE", "ISO-2022-CN-EXT");
    const std::string cut = library_reads_it ? "" : "\x0E";
    EXPECT_EQ(mail::DecodeEncodedWords("=?ISO-2022-CN-EXT?B?Dg==?=", CharsetId::kWindows1252), cut);
    EXPECT_EQ(mail::DecodeEncodedWords("a =?ISO-2022-CN-EXT?B?Dg==?= b", CharsetId::kUtf8),
              "a " + cut + " b");
}

TEST(HasMimeDelimiters, DelimitersControlsAndHighBytes) {
    for (const char* with : {"a\"b", "(", ")", ",", "/", ":", ";", "<", "=", ">", "?", "@", "[", "]", "\\",
                             "\t", "\x7F", "\xE9"}) {
        SCOPED_TRACE(with);
        EXPECT_TRUE(mail::HasMimeDelimiters(with));
    }
    EXPECT_FALSE(mail::HasMimeDelimiters("plain_text-with.dots and blanks"));
}

}  // namespace
