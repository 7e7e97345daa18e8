// The Windows Sockets code the socket layer reports for an errno of a socket call.
#pragma once

namespace platform::posix {

int WsaCodeOf(int error);

}  // namespace platform::posix
