// A Corvane context over a real folder of the test's own, with a fake registry and clock.
#pragma once

#include <gtest/gtest.h>

#include "corvane/corvane_context.h"
#include "support/fake_clock.h"
#include "support/fake_registry.h"
#include "support/temp_dir.h"

namespace corvane_testing {

class CorvaneFolder : public ::testing::Test {
protected:
    testing_support::TempDir temp_;
    platform::Files files_;
    testing_support::FakeRegistry registry_;
    testing_support::FakeClock clock_;
    text::LogList session_{1000};
    corvane::CorvaneContext context_{files_, registry_, clock_, session_};
    corvane::CorvaneSettings settings_;
};

}  // namespace corvane_testing
