// The system's own words for one of its error numbers, as one line; for the backends and the
// shared description of a failure only.
#pragma once

#include <string>

namespace platform {

std::string SystemWords(int code);

}  // namespace platform
