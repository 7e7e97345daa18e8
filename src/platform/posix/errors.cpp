// errno, by the kinds of failure the code above tells apart, and in the system's words.
#include "platform/posix/errors.h"

#include <cctype>
#include <cstring>

#include "platform/system_words.h"

namespace platform {

namespace posix {

ErrorKind KindOfErrno(int error) {
    switch (error) {
        case EAGAIN:
#if EWOULDBLOCK != EAGAIN
        case EWOULDBLOCK:
#endif
        case EINPROGRESS:
            return ErrorKind::kWouldBlock;
        case ETIMEDOUT:
            return ErrorKind::kTimedOut;
        case ECONNRESET:
        case ECONNABORTED:
        case EPIPE:
        case ESHUTDOWN:
            return ErrorKind::kPeerClosed;
        case ECONNREFUSED:
            return ErrorKind::kConnectionRefused;
        case ENOTCONN:
            return ErrorKind::kNotConnected;
        case EADDRINUSE:
            return ErrorKind::kAddressInUse;
        case EADDRNOTAVAIL:
            return ErrorKind::kAddressNotAvailable;
        case ENOENT:
        case ENOTDIR:
            return ErrorKind::kNotFound;
        case EEXIST:
            return ErrorKind::kAlreadyExists;
        case EACCES:
        case EPERM:
            return ErrorKind::kAccessDenied;
        case EINVAL:
        case EBADF:
        case ENOTSOCK:
        case EAFNOSUPPORT:
        case ENAMETOOLONG:
        case EMSGSIZE:
            return ErrorKind::kInvalidInput;
        case ENOMEM:
        case ENOBUFS:
        case EMFILE:
        case ENFILE:
        case ENOSPC:
            return ErrorKind::kNoResources;
        default:
            return ErrorKind::kOther;
    }
}

}  // namespace posix

std::string SystemWords(int code) {
    char buffer[256];
    // The GNU form returns its text, which may or may not be the buffer.
#if defined(__GLIBC__) && defined(_GNU_SOURCE)
    return strerror_r(code, buffer, sizeof buffer);
#else
    if (strerror_r(code, buffer, sizeof buffer) != 0) return "error " + std::to_string(code);
    return buffer;
#endif
}

}  // namespace platform
