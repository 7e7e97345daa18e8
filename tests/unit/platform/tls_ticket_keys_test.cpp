// The keys of session tickets: one a day, yesterday's still opening its tickets, none older.
#include "platform/posix/tls_ticket_keys.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using platform::posix::TicketKeys;

TEST(TicketKeys, AKeyServesADayAndOpensItsTicketsOneDayMore) {
    auto now = std::chrono::steady_clock::time_point{} + std::chrono::hours(1000);
    unsigned char next = 0;
    bool generator_works = true;
    TicketKeys keys(
        [&](unsigned char* bytes, std::size_t length) {
            for (std::size_t i = 0; i < length; ++i)
                bytes[i] = next;
            ++next;
            return generator_works;
        },
        [&now] { return now; });

    const auto first = keys.Current();
    ASSERT_TRUE(first);
    EXPECT_NE(first->cipher_key, first->mac_key);  // each part of its own
    now += std::chrono::hours(23);
    EXPECT_EQ(keys.Current()->name, first->name);
    ASSERT_TRUE(keys.Named(first->name.data()));
    EXPECT_FALSE(keys.Named(first->name.data())->previous);

    // A day on: a new key seals, yesterday's opens what it sealed, to be sealed anew.
    now += std::chrono::hours(2);
    const auto second = keys.Current();
    ASSERT_TRUE(second);
    EXPECT_NE(second->name, first->name);
    ASSERT_TRUE(keys.Named(first->name.data()));
    EXPECT_TRUE(keys.Named(first->name.data())->previous);
    EXPECT_EQ(keys.Named(first->name.data())->key.cipher_key, first->cipher_key);
    const unsigned char unknown[16] = {0xEE};
    EXPECT_FALSE(keys.Named(unknown));

    // Another day: the first opens nothing any more.
    now += std::chrono::hours(24);
    EXPECT_FALSE(keys.Named(first->name.data()));
    ASSERT_TRUE(keys.Named(second->name.data()));
    EXPECT_TRUE(keys.Named(second->name.data())->previous);

    // After days without a ticket, yesterday's key is too old as well.
    now += std::chrono::hours(72);
    const auto fourth = keys.Current();
    EXPECT_FALSE(keys.Named(second->name.data()));
    // Without random bytes the key in use stays rather than a guessable one.
    generator_works = false;
    now += std::chrono::hours(25);
    EXPECT_EQ(keys.Current()->name, fourth->name);
}

}  // namespace
