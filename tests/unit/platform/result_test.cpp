// The result of new code: a value or the system's error, and neither lost on its way out.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <variant>

namespace {

using platform::Result;
using platform::SystemError;

// Longer than any string kept inside its own object, so a text read after its owner died is
// caught by AddressSanitizer.
const std::string kLongText = "No such host is known, whichever name server was asked.";

Result<std::string> Found() {
    return kLongText;
}

Result<std::string> NotFound() {
    return SystemError{platform::ErrorKind::kHostNotFound, 11001, kLongText};
}

struct Port {
    explicit Port(int n) : number(n) {}
    int number;
};

TEST(Result, HoldsAValueWithoutDefaultConstructorOrCopy) {
    const Result<Port> port = Port(8080);
    ASSERT_TRUE(port.ok());
    EXPECT_EQ(port.Value().number, 8080);

    Result<std::unique_ptr<int>> owned = std::make_unique<int>(7);
    const std::unique_ptr<int> taken = std::move(owned).Value();
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(*taken, 7);
}

TEST(Result, WhatIsTakenFromATemporaryOutlivesIt) {
    const std::string& value = Found().Value();
    EXPECT_EQ(value, kLongText);
    const SystemError& error = NotFound().Error();
    EXPECT_EQ(error.code, 11001);
    EXPECT_EQ(error.text, kLongText);
}

TEST(Result, AnErrorPassesOnToAResultOfAnotherType) {
    const auto length = []() -> Result<std::size_t> {
        Result<std::string> name = NotFound();
        if (!name.ok()) return std::move(name).Error();
        return name.Value().size();
    };
    const Result<std::size_t> result = length();
    ASSERT_FALSE(result.ok());
    EXPECT_EQ(result.Error().code, 11001);
    EXPECT_EQ(result.Error().text, kLongText);
}

TEST(Result, AskingForTheSideItDoesNotHoldThrows) {
    const Result<std::string> value = Found();
    const Result<std::string> error = NotFound();
    EXPECT_THROW((void)value.Error(), std::bad_variant_access);
    EXPECT_THROW((void)error.Value(), std::bad_variant_access);
}

}  // namespace
