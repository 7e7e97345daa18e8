// A Corvane context over a real folder of the test's own, with a fake registry and clock.
#pragma once

#include <gtest/gtest.h>

#include "corvane/corvane_context.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace corvane_testing {

class CorvaneFolder : public ::testing::Test {
protected:
    testing_support::TempDir temp_;
    testing_support::TestMachine machine_;
    platform::Files& files_ = machine_.files;
    testing_support::FakeRegistry& registry_ = machine_.registry;
    testing_support::FakeClock& clock_ = machine_.clock;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{machine_.machine(), session_};
    corvane::CorvaneSettings settings_;
};

}  // namespace corvane_testing
