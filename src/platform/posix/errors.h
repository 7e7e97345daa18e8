// The errors of the POSIX backend: errno and what kind of failure it is.
#pragma once

#include <cerrno>
#include <string>

#include "platform/result.h"

namespace platform::posix {

ErrorKind KindOfErrno(int error);

// The failure of the call that just set errno.
inline SystemError LastErrno(std::string text = {}) {
    const int error = errno;
    return {KindOfErrno(error), error, std::move(text)};
}

inline SystemError ErrnoError(int error, std::string text = {}) {
    return {KindOfErrno(error), error, std::move(text)};
}

}  // namespace platform::posix
