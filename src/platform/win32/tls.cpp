// TLS on Windows: not built yet; the listener for HTTPS says so and the plain one serves.
#include "platform/tls.h"

namespace platform {

Result<std::shared_ptr<const TlsServerContext>> MakeTlsServerContext(const TlsSettings&) {
    return SystemError{wsa::kInvalidArgument, "HTTPS is not available in this build for Windows"};
}

void ReleaseThreadTlsState() {}

}  // namespace platform
