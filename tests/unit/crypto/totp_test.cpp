// TOTP against RFC 6238, appendix B (SHA-1), and the window of one step either side.
#include <gtest/gtest.h>

#include "crypto/totp.h"

namespace {

constexpr const char* kRfcSecret = "12345678901234567890";

TEST(Totp, MatchesRfc6238AppendixB) {
    const struct {
        std::int64_t time;
        const char* code;
    } cases[] = {{59, "94287082"},         {1111111109, "07081804"}, {1111111111, "14050471"},
                 {1234567890, "89005924"}, {2000000000, "69279037"}, {20000000000, "65353130"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        EXPECT_EQ(crypto::TotpCode(kRfcSecret, crypto::TotpStep(c.time), 8), c.code);
        // The six digits an app shows are the last six of the same number.
        EXPECT_EQ(crypto::TotpCode(kRfcSecret, crypto::TotpStep(c.time)), std::string(c.code).substr(2));
    }
}

TEST(Totp, AcceptsOneStepOfDriftAndNoMore) {
    const std::int64_t now = 1111111111;
    const std::uint64_t step = crypto::TotpStep(now);
    const struct {
        std::int64_t step_offset;
        bool accepted;
    } cases[] = {{-2, false}, {-1, true}, {0, true}, {1, true}, {2, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step_offset);
        const std::uint64_t of = step + static_cast<std::uint64_t>(c.step_offset);
        const auto matched = crypto::MatchTotp(kRfcSecret, crypto::TotpCode(kRfcSecret, of), now);
        EXPECT_EQ(matched.has_value(), c.accepted);
        if (matched) {
            EXPECT_EQ(*matched, of);
        }
    }
    EXPECT_EQ(crypto::MatchTotp(kRfcSecret, "", now), std::nullopt);
    EXPECT_EQ(crypto::MatchTotp(kRfcSecret, "05047", now), std::nullopt);
    // Near the epoch there is no step before the first.
    EXPECT_EQ(crypto::MatchTotp(kRfcSecret, crypto::TotpCode(kRfcSecret, 0), 1), 0u);
}

}  // namespace
