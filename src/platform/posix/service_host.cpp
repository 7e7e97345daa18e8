// POSIX has no service control manager to connect to.
#include "platform/service_host.h"

namespace platform {

Result<void> RunAsService(std::string_view, const std::function<int(ServiceThread&)>&) {
    // The Windows code for a process that the service control manager did not start.
    return SystemError{ErrorKind::kUnsupported, kNotStartedByServiceManager,
                       "There is no service control manager on this system."};
}

void WriteEventLog(std::string_view, EventType, std::uint32_t, const std::vector<std::string>&) {}

}  // namespace platform
