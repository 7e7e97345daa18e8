// A service manager for tests: the services a test installs, their states, and every control
// request it received; and a service thread whose quit message a test can post and watch.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/service_host.h"
#include "platform/services.h"
#include "support/fake_registry.h"

namespace testing_support {

class FakeServiceManager final : public platform::ServiceManager {
public:
    struct Service {
        int state = 1;  // stopped
        bool active = false;
        std::string display_name;
        std::string executable_path;
        bool started_this_process = false;       // the manager started the process that asks
        platform::ServiceDefinition definition;  // as installed
        int service_specific_exit_code = 0;      // what a stopped service ended with
    };
    std::map<std::string, Service> services;  // absent means not installed
    std::vector<std::string> requests;        // "start NAME", "stop NAME", ...
    bool fail_controls = false;               // every control request fails at the service
    int stops_before_stopped = 0;             // state queries after a stop before the state becomes 1
    // When set, installing writes the service's ImagePath there, as the real manager does.
    FakeRegistry* registry = nullptr;

    platform::Result<int> QueryServiceState(std::string_view name) override {
        const auto found = services.find(std::string(name));
        if (found == services.end()) return NotInstalled();
        if (found->second.state == 3 && --pending_stop_ <= 0) found->second.state = 1;
        return found->second.state;
    }
    int ServiceSpecificExitCode(std::string_view name) override {
        const auto found = services.find(std::string(name));
        return found == services.end() ? 0 : found->second.service_specific_exit_code;
    }
    platform::Result<void> Start(std::string_view name) override {
        const auto found = services.find(std::string(name));
        // A service that ends while it starts, as one that cannot listen does.
        if (found != services.end() && found->second.service_specific_exit_code != 0)
            return Control("start", name, 1);
        return Control("start", name, 4);
    }
    platform::Result<void> Stop(std::string_view name) override {
        pending_stop_ = stops_before_stopped;
        return Control("stop", name, stops_before_stopped > 0 ? 3 : 1);
    }
    platform::Result<void> Pause(std::string_view name) override { return Control("pause", name, 7); }
    platform::Result<void> Continue(std::string_view name) override { return Control("continue", name, 4); }
    std::vector<std::string> ServiceNames(bool active_only) override {
        std::vector<std::string> names;
        for (const auto& [name, service] : services) {
            if (!active_only || service.state != 1) names.push_back(name);
        }
        return names;
    }
    platform::Result<void> Install(const platform::ServiceDefinition& definition) override {
        const std::string& name = definition.name;
        requests.push_back("install " + name);
        if (services.count(name)) {
            return platform::SystemError{platform::ErrorKind::kAlreadyExists, 1073,
                                         "The specified service already exists.", "CreateService"};
        }
        services[name] = {1, false, definition.display_name, definition.executable_path, false, definition};
        if (registry) {
            registry->Set("SYSTEM\\CurrentControlSet\\Services\\" + name, "ImagePath",
                          definition.executable_path);
        }
        return {};
    }
    platform::Result<void> Uninstall(std::string_view name) override {
        requests.push_back("uninstall " + std::string(name));
        if (!services.erase(std::string(name))) return NotInstalled();
        return {};
    }
    unsigned long ServiceProcessId(std::string_view) override { return 0; }
    bool StartedThisProcess(std::string_view name) override {
        const auto found = services.find(std::string(name));
        return found != services.end() && found->second.started_this_process;
    }

private:
    static platform::SystemError NotInstalled() {
        return {platform::ErrorKind::kNotFound, 1060,
                "The specified service does not exist as an installed service.", platform::kOpenServiceCall};
    }

    platform::Result<void> Control(const char* verb, std::string_view name, int new_state) {
        requests.push_back(std::string(verb) + " " + std::string(name));
        const auto found = services.find(std::string(name));
        if (found == services.end()) return NotInstalled();
        if (fail_controls)
            return platform::SystemError{platform::ErrorKind::kAccessDenied, 5, "Access is denied.",
                                         "ControlService"};
        found->second.state = new_state;
        return {};
    }

    int pending_stop_ = 0;
};

// The service's thread as a test drives it: WaitForQuit runs while_serving (the test's look at the
// running service) and returns, so that a quit message that never comes fails a test instead of
// hanging it; the test counts the quit messages posted.
class FakeServiceThread final : public platform::ServiceThread {
public:
    std::function<void()> while_serving;
    int quits = 0;
    int waits = 0;
    int running_reports = 0;

    void ReportRunning() override { ++running_reports; }
    void WaitForQuit() override {
        ++waits;
        if (while_serving) while_serving();
    }
    void Quit() override { ++quits; }
};

}  // namespace testing_support
