// The comparison of secrets gives the same answers as ==, lengths and zero bytes included.
#include <gtest/gtest.h>

#include <string>

#include "crypto/constant_time.h"

namespace {

TEST(ConstantTimeEquals, AnswersAsEqualityDoes) {
    const struct {
        std::string a;
        std::string b;
    } cases[] = {{"", ""},
                 {"abc", "abc"},
                 {"abc", "abd"},
                 {"abc", "ab"},
                 {"", "a"},
                 {std::string("a\0b", 3), std::string("a\0c", 3)},
                 {"ab", std::string("ab\0", 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.a + "|" + c.b);
        EXPECT_EQ(crypto::ConstantTimeEquals(c.a, c.b), c.a == c.b);
        EXPECT_EQ(crypto::ConstantTimeEquals(c.b, c.a), c.a == c.b);
    }
}

}  // namespace
