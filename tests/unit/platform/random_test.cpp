// The system's random generator gives what is asked, and not the same twice.
#include "platform/random.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(SystemRandom, GivesTheBytesAskedForAndNeverTheSameTwice) {
    std::set<std::string> seen;
    for (int i = 0; i < 100; ++i) {
        const auto bytes = platform::SystemRandomBytes(32);
        ASSERT_TRUE(bytes.ok()) << platform::Describe(bytes.Error());
        ASSERT_EQ(bytes.Value().size(), 32u);
        EXPECT_TRUE(seen.insert(bytes.Value()).second);
    }
    EXPECT_EQ(platform::SystemRandomBytes(0).Value(), "");
}

}  // namespace
