// The result of new code: a value or the system's error, and neither lost on its way out.
#include "platform/result.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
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

// A call that gives nothing back still fails only with its reason, and a caller to whom a failure
// means nothing else takes the fallback.
TEST(Result, OfNothingIsASuccessOrItsErrorAndAValueCanFallBack) {
    const Result<void> done;
    EXPECT_TRUE(done.ok());
    EXPECT_FALSE(done.Failed(platform::ErrorKind::kOther));
    EXPECT_THROW((void)done.Error(), std::bad_optional_access);
    const Result<void> failed = SystemError{platform::ErrorKind::kNotFound, 2, kLongText};
    EXPECT_FALSE(failed.ok());
    EXPECT_TRUE(failed.Failed(platform::ErrorKind::kNotFound));
    EXPECT_FALSE(failed.Failed(platform::ErrorKind::kAccessDenied));
    EXPECT_EQ(failed.Error().text, kLongText);

    EXPECT_EQ(Found().ValueOr("fallback"), kLongText);
    EXPECT_EQ(NotFound().ValueOr("fallback"), "fallback");
}

// The words of a failure: its own when it has them, else the system's for its code, else those of
// its kind; after a colon, the failures a listener meets read the same on every system.
TEST(SystemError, SaysWhyInTheBestWordsItHas) {
    const struct {
        const char* what;
        platform::ErrorKind kind;
        int code;
        const char* text;
        std::string described;    // empty: the system's words, whatever they are
        std::string after_colon;  // empty: Describe's, lower case, without a full stop
    } cases[] = {
        {"its own words", platform::ErrorKind::kInvalidInput, 0, "TLSKey holds no usable key.",
         "TLSKey holds no usable key.", "TLSKey holds no usable key"},
        {"the system's sentence", platform::ErrorKind::kOther, 0, "Only one usage is permitted.",
         "Only one usage is permitted.", "only one usage is permitted"},
        {"a kind alone", platform::ErrorKind::kTimedOut, 0, "", "timed out", "timed out"},
        {"the port in use, by any number", platform::ErrorKind::kAddressInUse, 4242, "", "",
         "address already in use"},
        {"a refused port", platform::ErrorKind::kAccessDenied, 13, "", "", "permission denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const SystemError error{c.kind, c.code, c.text};
        const std::string described = platform::Describe(error);
        if (c.described.empty()) {
            EXPECT_FALSE(described.empty());
            EXPECT_EQ(described.find('\n'), std::string::npos);
        } else {
            EXPECT_EQ(described, c.described);
        }
        EXPECT_EQ(platform::ReasonAfterColon(error), c.after_colon);
    }
}

}  // namespace
