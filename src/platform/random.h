// Bytes from the system's cryptographic random generator, for session identifiers, form tokens,
// secrets and keys: getrandom on POSIX, BCryptGenRandom on Windows.
#pragma once

#include <cstddef>
#include <string>

#include "platform/result.h"

namespace platform {

Result<std::string> SystemRandomBytes(std::size_t count);

}  // namespace platform
