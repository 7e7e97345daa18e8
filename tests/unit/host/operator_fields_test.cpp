#include "host/operator_fields.h"

#include <gtest/gtest.h>

namespace {

TEST(PortField, TakesOnlyDigitsAndComesBackTo80WhenLeftEmpty) {
    EXPECT_TRUE(host::IsPortKeyAccepted('0'));
    EXPECT_TRUE(host::IsPortKeyAccepted('9'));
    EXPECT_TRUE(host::IsPortKeyAccepted('\b'));
    EXPECT_FALSE(host::IsPortKeyAccepted('a'));
    EXPECT_FALSE(host::IsPortKeyAccepted('-'));
    EXPECT_FALSE(host::IsPortKeyAccepted(' '));

    EXPECT_EQ(host::PortDigits("8a0"), "80");
    EXPECT_EQ(host::PortDigits("-5"), "5");
    EXPECT_EQ(host::PortDigits("abc"), "");

    EXPECT_EQ(host::PortTextOnExit(""), "80");
    EXPECT_EQ(host::PortTextOnExit("   "), "80");
    EXPECT_EQ(host::PortTextOnExit("8080"), "8080");

    EXPECT_EQ(host::PortNumberOf("8080"), 8080);
    EXPECT_EQ(host::PortNumberOf("abc"), 80);
    EXPECT_EQ(host::PortNumberOf(""), 80);
}

TEST(BindAddress, OnlyFourDottedNumbersUpTo255AreAnAddress) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"127.0.0.1", true},  {"0.0.0.0", true},     {"255.255.255.255", true}, {"010.1.1.1", true},
        {"localhost", false}, {"10.0.0", false},     {"256.1.1.1", false},      {"1.2.3.4.5", false},
        {"1..2.3", false},    {"1.2.3.", false},     {" 1.2.3.4", false},       {"1.2.3.4 ", false},
        {"", false},          {"1.2.3.1000", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(host::IsDottedIPv4(c.text), c.valid);
    }
}

}  // namespace
