// The heap on Windows: the process heap returns what it can by itself.
#include "platform/memory.h"

namespace platform {

void ReturnFreedMemory() {}

}  // namespace platform
