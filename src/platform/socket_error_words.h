// Words for the socket errors a listener meets, the same on every system, so that an operator
// reads one reason for one fault. For the socket backends only.
#pragma once

#include <string_view>

#include "platform/sockets.h"

namespace platform {

// Lower case, to follow a colon; empty for a code without words of its own here.
inline std::string_view KnownSocketErrorWords(int code) {
    switch (code) {
        case wsa::kInterrupted:
            return "interrupted";
        case 10013:  // WSAEACCES: a port below 1024 without the right to it, or one held exclusively
            return "permission denied";
        case wsa::kInvalidArgument:
            return "invalid argument";
        case wsa::kAddressFamily:
            return "address family not supported";
        case wsa::kAddressInUse:
            return "address already in use";
        case wsa::kAddressNotAvailable:
            return "address not available on this computer";
        case wsa::kNetworkDown:
            return "network is down";
        case wsa::kNoBuffers:
            return "no buffer space available";
        case wsa::kHostNotFound:
            return "host not found";
        default:
            return {};
    }
}

}  // namespace platform
