// The system's handle of a Socket, for the backends of the platform layer only: the TLS and the
// file sending code work on the connection itself.
#pragma once

#include <cstdint>

#include "platform/sockets.h"

namespace platform {

struct SocketAccess {
    static std::intptr_t HandleOf(const Socket& socket) noexcept { return socket.handle_; }
    static Socket Adopt(std::intptr_t handle) noexcept { return Socket(handle); }
};

}  // namespace platform
