// A POSIX program has its terminal from the start.
#include "platform/console.h"

namespace platform {

void AttachToParentConsole() {}

}  // namespace platform
