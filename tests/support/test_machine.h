// The machine a test reaches Corvane through: real files, and fakes of the registry, the clock,
// Corvane's windows and the service manager.
#pragma once

#include "corvane/machine.h"
#include "support/fake_clock.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/fake_windows.h"

namespace testing_support {

struct TestMachine {
    platform::Files files;
    FakeRegistry registry;
    FakeClock clock;
    FakeWindows windows;
    FakeServiceManager services;

    corvane::Machine machine() { return {files, registry, clock, windows, services}; }
};

}  // namespace testing_support
