// The processors the program may run on.
#pragma once

namespace platform {

// How many processors this process may run on (its affinity, where the system has one), at least 1.
int UsableProcessorCount();

}  // namespace platform
