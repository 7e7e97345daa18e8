// A service manager for tests that knows the services a test installs.
#pragma once

#include <map>
#include <string>

#include "platform/services.h"

namespace testing_support {

class FakeServiceManager final : public platform::ServiceManager {
public:
    std::map<std::string, int> states;  // service name to state; absent means not installed

    int ServiceState(std::string_view name, std::string* error) override {
        const auto found = states.find(std::string(name));
        if (found != states.end()) return found->second;
        if (error) *error = "The specified service does not exist as an installed service.";
        return 0;
    }
};

}  // namespace testing_support
