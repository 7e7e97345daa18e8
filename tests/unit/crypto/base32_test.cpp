// Base32 both ways, against RFC 4648's examples, and what a person may type or paste.
#include <gtest/gtest.h>

#include "crypto/base32.h"

namespace {

TEST(Base32, EncodesAndDecodesRfc4648Examples) {
    const struct {
        const char* bytes;
        const char* text;
    } cases[] = {{"", ""},
                 {"f", "MY"},
                 {"fo", "MZXQ"},
                 {"foo", "MZXW6"},
                 {"foob", "MZXW6YQ"},
                 {"fooba", "MZXW6YTB"},
                 {"foobar", "MZXW6YTBOI"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(crypto::EncodeBase32(c.bytes), c.text);
        EXPECT_EQ(crypto::DecodeBase32(c.text), c.bytes);
    }
}

TEST(Base32, DecodesTypedFormsAndRefusesWhatIsNoBase32) {
    EXPECT_EQ(crypto::DecodeBase32("mzxw 6ytb-oi======"), "foobar");
    EXPECT_EQ(crypto::DecodeBase32("MZXW6YTBOI=="), "foobar");
    // A character outside the alphabet: 0, 1, 8 and 9 are none of its digits.
    EXPECT_EQ(crypto::DecodeBase32("MZXW1"), std::nullopt);
    EXPECT_EQ(crypto::DecodeBase32("MZ!W"), std::nullopt);
    // Bits left over that make no byte must be zero, so one text has one meaning.
    EXPECT_EQ(crypto::DecodeBase32("MZ"), std::nullopt);
    EXPECT_EQ(crypto::DecodeBase32("M"), std::nullopt);
}

}  // namespace
