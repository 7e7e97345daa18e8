// Windows' error codes, by the kinds of failure the code above tells apart, and in its words.
// Windows Sockets first: its header must come before the one of Windows.
#include <winsock2.h>

#include "platform/win32/errors.h"

#include "platform/system_words.h"
#include "platform/win32/system_message.h"

namespace platform {

namespace win32 {

ErrorKind KindOfError(DWORD code) {
    switch (code) {
        case WSAEWOULDBLOCK:
        case WSAEINPROGRESS:
            return ErrorKind::kWouldBlock;
        case WSAETIMEDOUT:
        case WAIT_TIMEOUT:
        case ERROR_TIMEOUT:
        case ERROR_SEM_TIMEOUT:
            return ErrorKind::kTimedOut;
        case WSAECONNRESET:
        case WSAECONNABORTED:
        case WSAESHUTDOWN:
        case ERROR_BROKEN_PIPE:
        case ERROR_NO_DATA:
        case ERROR_PIPE_NOT_CONNECTED:
        case ERROR_NETNAME_DELETED:
            return ErrorKind::kPeerClosed;
        case ERROR_OPERATION_ABORTED:
        case WSAEINTR:
            return ErrorKind::kStopped;
        case WSAECONNREFUSED:
            return ErrorKind::kConnectionRefused;
        case WSAENOTCONN:
            return ErrorKind::kNotConnected;
        case WSAEADDRINUSE:
            return ErrorKind::kAddressInUse;
        case WSAEADDRNOTAVAIL:
            return ErrorKind::kAddressNotAvailable;
        case WSAHOST_NOT_FOUND:
        case WSANO_DATA:
            return ErrorKind::kHostNotFound;
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_BAD_NETPATH:
        case ERROR_INVALID_DRIVE:
        case ERROR_SERVICE_DOES_NOT_EXIST:
            return ErrorKind::kNotFound;
        case ERROR_ALREADY_EXISTS:
        case ERROR_FILE_EXISTS:
        case ERROR_SERVICE_EXISTS:
            return ErrorKind::kAlreadyExists;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
        case WSAEACCES:
            return ErrorKind::kAccessDenied;
        case ERROR_INVALID_PARAMETER:
        case ERROR_INVALID_NAME:
        case ERROR_FILENAME_EXCED_RANGE:
        case ERROR_INVALID_HANDLE:
        case WSAEINVAL:
        case WSAENOTSOCK:
        case WSAEAFNOSUPPORT:
        case WSAEMSGSIZE:
            return ErrorKind::kInvalidInput;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
        case ERROR_TOO_MANY_OPEN_FILES:
        case WSAENOBUFS:
        case WSAEMFILE:
            return ErrorKind::kNoResources;
        default:
            return ErrorKind::kOther;
    }
}

}  // namespace win32

std::string SystemWords(int code) {
    return win32::SystemMessage(static_cast<DWORD>(code));
}

}  // namespace platform
