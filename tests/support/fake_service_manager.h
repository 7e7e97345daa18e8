// A service manager for tests: the services a test installs, their states, and every control
// request it received.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "platform/services.h"

namespace testing_support {

class FakeServiceManager final : public platform::ServiceManager {
public:
    struct Service {
        int state = 1;  // stopped
        bool active = false;
    };
    std::map<std::string, Service> services;  // absent means not installed
    std::vector<std::string> requests;        // "start NAME", "stop NAME", ...
    bool fail_controls = false;               // every control request fails at the service
    int stops_before_stopped = 0;             // state queries after a stop before the state becomes 1

    int QueryServiceState(std::string_view name, std::string* error) override {
        const auto found = services.find(std::string(name));
        if (found == services.end()) {
            if (error) *error = "The specified service does not exist as an installed service.";
            return -1;
        }
        if (found->second.state == 3 && --pending_stop_ <= 0) found->second.state = 1;
        return found->second.state;
    }
    platform::ServiceResult Start(std::string_view name) override { return Control("start", name, 4); }
    platform::ServiceResult Stop(std::string_view name) override {
        pending_stop_ = stops_before_stopped;
        return Control("stop", name, stops_before_stopped > 0 ? 3 : 1);
    }
    platform::ServiceResult Pause(std::string_view name) override { return Control("pause", name, 7); }
    platform::ServiceResult Continue(std::string_view name) override {
        return Control("continue", name, 4);
    }
    std::vector<std::string> ServiceNames(bool active_only) override {
        std::vector<std::string> names;
        for (const auto& [name, service] : services) {
            if (!active_only || service.state != 1) names.push_back(name);
        }
        return names;
    }

private:
    platform::ServiceResult Control(const char* verb, std::string_view name, int new_state) {
        requests.push_back(std::string(verb) + " " + std::string(name));
        const auto found = services.find(std::string(name));
        if (found == services.end()) {
            return {platform::ServiceResult::Failure::kOpenService,
                    "The specified service does not exist as an installed service."};
        }
        if (fail_controls) return {platform::ServiceResult::Failure::kControl, "Access is denied."};
        found->second.state = new_state;
        return {};
    }

    int pending_stop_ = 0;
};

}  // namespace testing_support
