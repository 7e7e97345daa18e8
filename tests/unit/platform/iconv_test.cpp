#include "platform/iconv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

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

}  // namespace
