// Corvane as a Windows service: the process's main thread is handed to the service control
// manager, which runs the service on a thread of its own. Unlike this project's own service,
// Corvane's accepts pause and continue as well as stop: they put it offline and online.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace standin {

struct ServiceRequests {
    std::function<void()> pause;
    std::function<void()> resume;
};

// Runs serve on the service's thread as the service name, reported running while it runs and
// stopped once it returns; serve's result is the service's exit code (0: none). The stop request
// posts the quit message to the service's thread; pause and continue call requests' functions on
// the manager's thread and report the service paused and running. False, with the reason, at
// once when the manager did not start the process (Windows error 1063).
bool RunCorvaneService(std::string_view name, const ServiceRequests& requests,
                       const std::function<int()>& serve, std::string& error);

}  // namespace standin
