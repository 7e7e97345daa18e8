// The words of a failure, shared by both backends.
#include "platform/result.h"

#include <cctype>

#include "platform/system_words.h"

namespace platform {
namespace {

std::string_view KindWords(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::kWouldBlock:
            return "the operation would block";
        case ErrorKind::kTimedOut:
            return "timed out";
        case ErrorKind::kPeerClosed:
            return "the other side closed the connection";
        case ErrorKind::kStopped:
            return "stopped";
        case ErrorKind::kProtocol:
            return "the other side broke the protocol";
        case ErrorKind::kConnectionRefused:
            return "connection refused";
        case ErrorKind::kNotConnected:
            return "not connected";
        case ErrorKind::kAddressInUse:
            return "address already in use";
        case ErrorKind::kAddressNotAvailable:
            return "address not available on this computer";
        case ErrorKind::kHostNotFound:
            return "host not found";
        case ErrorKind::kNotFound:
            return "not found";
        case ErrorKind::kAlreadyExists:
            return "already exists";
        case ErrorKind::kAccessDenied:
            return "permission denied";
        case ErrorKind::kInvalidInput:
            return "invalid argument";
        case ErrorKind::kNoResources:
            return "no buffer space available";
        case ErrorKind::kUnsupported:
            return "not supported on this system";
        case ErrorKind::kOther:
            break;
    }
    return "error";
}

}  // namespace

std::string Describe(const SystemError& error) {
    if (!error.text.empty()) return error.text;
    if (error.code != 0) return SystemWords(error.code);
    return std::string(KindWords(error.kind));
}

std::string ReasonAfterColon(const SystemError& error) {
    switch (error.kind) {
        case ErrorKind::kAddressInUse:
        case ErrorKind::kAddressNotAvailable:
        case ErrorKind::kAccessDenied:
        case ErrorKind::kHostNotFound:
        case ErrorKind::kNoResources:
        case ErrorKind::kInvalidInput:
            if (error.text.empty()) return std::string(KindWords(error.kind));
            break;
        default:
            break;
    }
    std::string words = Describe(error);
    if (!words.empty() && words.back() == '.') words.pop_back();
    // A sentence's first word, not a name in capitals (TLSKey, WSAStartup).
    const bool name_first = words.size() > 1 && std::isupper(static_cast<unsigned char>(words[1]));
    if (!words.empty() && !name_first)
        words[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(words[0])));
    return words;
}

}  // namespace platform
