// A POSIX terminal belongs to the shell; nothing to let go of.
#include "platform/console.h"

namespace platform {

void ReleaseConsoleMadeForThisProcess() {}

}  // namespace platform
