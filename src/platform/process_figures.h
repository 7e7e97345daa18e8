// What the system knows of this process's use of it, for the process figures of /metrics.
#pragma once

#include <cstdint>

namespace platform {

struct ProcessFigures {
    std::int64_t resident_bytes = -1;    // -1: not known
    double start_time_seconds = -1;      // since the Unix epoch; -1: not known
    std::int64_t open_descriptors = -1;  // handles on Windows
};

ProcessFigures ReadProcessFigures();

}  // namespace platform
