// POSIX names no such folder; a build's install prefix has its own (see the host's http.ini place).
#include "platform/known_folders.h"

namespace platform {

std::string MachineDataFolder() {
    return {};
}

}  // namespace platform
