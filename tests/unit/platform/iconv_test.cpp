#include "platform/iconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace std::string_literals;

constexpr std::size_t kFailed = static_cast<std::size_t>(-1);

// A converter that copies bytes and stops at every "!", as a converter stops at input it cannot
// convert; flushing writes nothing.
std::size_t CopyUpToBang(char** in, std::size_t* in_left, char** out, std::size_t* out_left) {
    if (in == nullptr) return 0;
    while (*in_left > 0) {
        if (**in == '!') return kFailed;
        if (*out_left == 0) return kFailed;
        *(*out)++ = *(*in)++;
        --*in_left;
        --*out_left;
    }
    return 0;
}

TEST(RunConverter, InputItCannotConvertIsSkippedByTheLoopItself) {
    EXPECT_EQ(platform::RunConverter("ab!c!!d!", 1, CopyUpToBang), "abcd");
    EXPECT_EQ(platform::RunConverter("!!!!", 1, CopyUpToBang), "");
    // Skipping goes by whole units, and never past the end.
    EXPECT_EQ(platform::RunConverter("a!xb!", 2, CopyUpToBang), "ab");
    // Output larger than the first guess grows.
    const std::string big(100000, 'x');
    EXPECT_EQ(platform::RunConverter(big, 1, CopyUpToBang), big);
}

// Converters that lie about what they did: nothing of the lying call reaches the result.
TEST(RunConverter, ACallWhoseCountersDisagreeEndsTheConversionWithWhatCameBefore) {
    // Reads the first byte honestly, then claims more input than it was given, writing what
    // would lie behind the text.
    const auto over_read = [calls = 0](char** in, std::size_t* in_left, char** out,
                                       std::size_t* out_left) mutable -> std::size_t {
        if (in == nullptr) return 0;
        if (calls++ == 0) {
            *(*out)++ = *(*in)++;
            --*in_left;
            --*out_left;
            return kFailed;
        }
        std::memset(*out, 'L', 4);
        *out += 4;
        *out_left -= 4;
        *in += 3;
        *in_left -= 3;  // more than is left: the count wraps
        return 0;
    };
    EXPECT_EQ(platform::RunConverter("ab", 1, over_read), "a");

    // Moves its output pointer without counting it.
    const auto miscounts = [](char** in, std::size_t* in_left, char** out, std::size_t*) -> std::size_t {
        if (in == nullptr) return 0;
        *(*out)++ = 'x';
        ++*in;
        --*in_left;
        return 0;
    };
    EXPECT_EQ(platform::RunConverter("abc", 1, miscounts), "");

    // Claims to have written more than there was room for.
    const auto overflows = [](char** in, std::size_t* in_left, char** out,
                              std::size_t* out_left) -> std::size_t {
        if (in == nullptr) return 0;
        *in += *in_left;
        *in_left = 0;
        *out += *out_left + 1;
        *out_left = 0;
        return 0;
    };
    EXPECT_EQ(platform::RunConverter("abc", 1, overflows), "");

    // Moves its input pointer backwards.
    const auto rewinds = [](char** in, std::size_t* in_left, char**, std::size_t*) -> std::size_t {
        if (in == nullptr) return 0;
        --*in;
        ++*in_left;
        return kFailed;
    };
    EXPECT_EQ(platform::RunConverter("abc", 1, rewinds), "");
}

TEST(RunConverter, AConverterThatNeverMovesEndsWithNothing) {
    const auto stuck = [](char**, std::size_t*, char**, std::size_t*) { return kFailed; };
    EXPECT_EQ(platform::RunConverter("some text", 1, stuck), "");
}

TEST(RunConverter, TheFlushThatEndsAShiftIsKept) {
    const auto shifting = [](char** in, std::size_t* in_left, char** out,
                             std::size_t* out_left) -> std::size_t {
        if (in == nullptr) {
            *(*out)++ = '\x0F';
            --*out_left;
            return 0;
        }
        return CopyUpToBang(in, in_left, out, out_left);
    };
    EXPECT_EQ(platform::RunConverter("ab", 1, shifting), "ab\x0F");
}

// A charset for the piece loop: a letter is a character of one unit, "^" and a letter one of two
// (as a lead byte and its trail), anything else starts none. A piece converts when it is nothing
// but whole characters; the counts show what the loop asked of it.
struct LeadByteCharset {
    std::string out;
    std::size_t calls = 0;
    std::size_t units_seen = 0;

    static bool IsLetter(char c) { return c >= 'a' && c <= 'z'; }

    bool Convert(std::string_view piece) {
        ++calls;
        units_seen += piece.size();
        for (std::size_t i = 0; i < piece.size(); ++i) {
            if (piece[i] == '^' && i + 1 < piece.size() && IsLetter(piece[i + 1])) {
                ++i;
            } else if (!IsLetter(piece[i])) {
                return false;
            }
        }
        out += piece;
        return true;
    }

    std::string Run(std::string_view text) {
        platform::ConvertByPieces<char>(text, 2, 1,
                                        [this](std::string_view piece) { return Convert(piece); });
        return out;
    }
};

TEST(ConvertByPieces, DropsWhatStartsNoCharacterAndKeepsEveryWholeOne) {
    std::string pairs;
    for (int i = 0; i < 30000; ++i)
        pairs += "^q";
    const std::string letters(20000, 'x');
    struct Case {
        std::string text;
        std::string converted;
    };
    const Case cases[] = {
        {"abc", "abc"},
        {"a!b!!c", "abc"},
        {"^a^b", "^a^b"},
        {"ab^", "ab"},  // a lead unit cut short at the end
        {"^!x", "x"},   // a lead unit whose trail is no letter goes, and the trail too
        {"!!!!", ""},
        {"", ""},
        // Pieces of every size end inside a two-unit character somewhere along this text.
        {"b" + letters + "!" + pairs, "b" + letters + pairs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(LeadByteCharset().Run(c.text), c.converted);
    }
}

// Whatever the text, the loop looks at each unit a bounded number of times: a text with a fault in
// every other unit must not cost it a pass over the rest of the text for each fault.
TEST(ConvertByPieces, WorkGrowsWithTheTextNotWithItsFaults) {
    std::string faulty;
    for (int i = 0; i < 50000; ++i)
        faulty += "a!";
    struct Case {
        std::string text;
        std::string converted;
    };
    const Case cases[] = {
        {faulty, std::string(50000, 'a')},
        {std::string(100000, 'a'), std::string(100000, 'a')},
    };
    for (const auto& c : cases) {
        LeadByteCharset charset;
        EXPECT_EQ(charset.Run(c.text), c.converted);
        EXPECT_LE(charset.units_seen, 16 * c.text.size());
    }
}

// The system's own converter, whichever the platform has: what it cannot read and what the target
// cannot hold are dropped by our loops, never replaced by something else.
TEST(SystemIconv, DropsWhatItCannotConvertAndReplacesNothing) {
    const platform::Iconv* iconv = platform::SystemIconv();
    ASSERT_NE(iconv, nullptr);
    struct Case {
        const char* label;
        std::string text;
        const char* from;
        const char* to;
        std::size_t skip_unit;
        std::string converted;
    };
    const Case cases[] = {
        {"bytes that start no UTF-8 character",
         "a\xFF"
         "b\xC3(c\xE2\x82",
         "UTF-8", "WINDOWS-1252", 1, "ab(c"},
        {"a Shift_JIS character, a lead byte with a blank, a lead byte at the end", "\x82\xA0\x82 x\x82",
         "CP932", "UTF-8", 1, "\xE3\x81\x82 x"},
        {"no look-alike for a fullwidth less-than sign", "x\xEF\xBC\x9Cy", "UTF-8", "WINDOWS-1252", 1, "xy"},
        {"no plain letter for one with a macron",
         "\xC4\x80"
         "b",
         "UTF-8", "WINDOWS-1252", 1, "b"},
        {"KOI8-R", "\xF0\xD2\xC9", "KOI8-R", "UTF-8", 1, "\xD0\x9F\xD1\x80\xD0\xB8"},
        {"a surrogate pair is one character", "a\0\x3D\xD8\x00\xDE"s, "UTF-16LE", "UCS-4BE", 2,
         "\0\0\0a\0\x01\xF6\x00"s},
        {"a lone surrogate is none",
         "a\0\x3D\xD8"
         "b\0"s,
         "UTF-16LE", "UCS-4BE", 2, "\0\0\0a\0\0\0b"s},
        {"UCS-2 holds nothing beyond the first plane", "a\0\x3D\xD8\x00\xDE"s, "UTF-16LE", "UCS-2BE", 2,
         "\0a"s},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(iconv->Convert(c.text, c.to, c.from, c.skip_unit), c.converted);
    }
    EXPECT_FALSE(iconv->Convert("a", "UTF-8", "NO-SUCH-CHARSET"));
}

// Large enough that the converter takes it in several pieces, which end inside its characters.
TEST(SystemIconv, ConvertsLongMultiByteTextWhole) {
    const platform::Iconv* iconv = platform::SystemIconv();
    ASSERT_NE(iconv, nullptr);
    std::string shift_jis = "x";
    std::string utf8 = "x";
    for (int i = 0; i < 70000; ++i) {
        shift_jis += "\x82\xA0";
        utf8 += "\xE3\x81\x82";
    }
    EXPECT_EQ(iconv->Convert(shift_jis, "UTF-8", "CP932"), utf8);
    EXPECT_EQ(iconv->Convert(utf8, "CP932", "UTF-8"), shift_jis);
}

// A converter kept for two names serves only a conversion between those two, in that direction.
TEST(IdleConverters, GiveBackOnlyWhatWasKeptForTheSameTwoNames) {
    int a = 0, b = 0, c = 0;
    platform::IdleConverters idle(2);
    EXPECT_FALSE(idle.Take("UTF-8", "CP1252"));
    EXPECT_TRUE(idle.Keep("UTF-8", "CP1252", &a));
    EXPECT_TRUE(idle.Keep("CP1252", "UTF-8", &b));
    EXPECT_FALSE(idle.Keep("UTF-8", "CP1252", &c)) << "beyond the bound the caller closes it";
    EXPECT_FALSE(idle.Take("UTF-8", "KOI8-R"));
    EXPECT_EQ(idle.Take("CP1252", "UTF-8"), &b);
    EXPECT_EQ(idle.Take("UTF-8", "CP1252"), &a);
    EXPECT_FALSE(idle.Take("UTF-8", "CP1252")) << "each is handed out once";
}

}  // namespace
