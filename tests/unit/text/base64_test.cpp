#include "text/base64.h"

#include <gtest/gtest.h>

namespace {

TEST(DecodeBase64, DecodesAndSkipsWhatIsNotInTheAlphabet) {
    struct Case {
        const char* encoded;
        std::string decoded;
    };
    const Case cases[] = {
        {"QWxhZGRpbjpvcGVuIHNlc2FtZQ==", "Aladdin:open sesame"},
        {"QWxh\r\nZGRp bjpv\tcGVu", "Aladdin:open"},
        {"YWJj", "abc"},
        {"YWI", "ab"},         // three leftover characters give two bytes
        {"YQ", "a"},           // two give one
        {"YWJjZ", "abc"},      // a single leftover character is dropped
        {"=Y=W=J=j=", "abc"},  // "=" is skipped wherever it stands
        {"!!!", ""},
        {"", ""},
        {"AP8A", std::string("\0\xff\0", 3)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.encoded);
        EXPECT_EQ(text::DecodeBase64(c.encoded), c.decoded);
    }
}

}  // namespace
