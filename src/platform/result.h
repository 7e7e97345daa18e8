// A value, or the error that kept it from being made. Every call of the platform layer that can
// fail returns one: sockets, pipes, TLS, files and services. Result<void> is the form of a call
// that gives nothing back.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

namespace platform {

// The kinds of failure that the code above tells apart, the same on every system; whatever else
// went wrong is kOther, and the error's code says what the system said.
enum class ErrorKind {
    kOther,
    kWouldBlock,           // nothing could be done without waiting
    kTimedOut,             // a wait for the other side ran out
    kPeerClosed,           // the other end closed or reset the connection, or broke the pipe
    kStopped,              // a wait that was asked to stop
    kProtocol,             // what the peer sent is not what the protocol allows (TLS that fails)
    kConnectionRefused,    // nobody listens there
    kNotConnected,         // the socket has no peer
    kAddressInUse,         // another socket holds the address and port
    kAddressNotAvailable,  // the address is none of this computer's
    kHostNotFound,         // the name has no address
    kNotFound,             // no such file, folder, pipe or service
    kAlreadyExists,
    kAccessDenied,  // refused by rights, or by another's hold on it (a locked file)
    kInvalidInput,  // a value the call cannot take: a name, a certificate, a key
    kNoResources,   // out of memory, buffers, descriptors or disk
    kUnsupported,   // the system has no such thing (a service manager on POSIX)
};

struct SystemError {
    ErrorKind kind = ErrorKind::kOther;
    // The system's own number: errno on POSIX, GetLastError or WSAGetLastError on Windows; 0 when
    // the failure is this program's own finding.
    int code = 0;
    // The words of whoever found the failure, where the system's words for code would say too
    // little (a library's reason, a sentence naming the file); empty on the paths where failing is
    // usual (would block, timed out, closed), so that a failure there costs no allocation.
    std::string text = {};
    // The system call that failed, for a caller that tells failures apart by the step they came
    // at (opening the service manager or the service); empty when it does not matter.
    std::string_view call = {};
};

// The reason in words, as one line: text when the failure has words of its own, else the system's
// words for code, else words for the kind.
std::string Describe(const SystemError& error);

// The same, lower case and without a closing full stop, to follow a colon; the failures a listener
// meets have the same words on every system, so an operator reads one reason for one fault.
std::string ReasonAfterColon(const SystemError& error);

template <typename T>
class [[nodiscard]] Result {
    static_assert(!std::is_reference_v<T> && !std::is_same_v<std::remove_cv_t<T>, SystemError>,
                  "a Result holds a value, which is not its error");

public:
    Result(T value) : state_(std::in_place_index<0>, std::move(value)) {}
    Result(SystemError error) : state_(std::in_place_index<1>, std::move(error)) {}

    [[nodiscard]] bool ok() const noexcept { return state_.index() == 0; }

    // Only when ok(): asked of an error, they throw std::bad_variant_access.
    [[nodiscard]] T& Value() & { return std::get<0>(state_); }
    [[nodiscard]] const T& Value() const& { return std::get<0>(state_); }
    [[nodiscard]] T Value() && { return std::get<0>(std::move(state_)); }

    // The value, or fallback when it failed, for a caller to whom a failure means nothing else
    // (a folder that cannot be listed shows as an empty one).
    [[nodiscard]] T ValueOr(T fallback) const& { return ok() ? std::get<0>(state_) : std::move(fallback); }
    [[nodiscard]] T ValueOr(T fallback) && {
        return ok() ? std::get<0>(std::move(state_)) : std::move(fallback);
    }

    // Only when !ok(); a moved-out error passes on to a Result of another type.
    [[nodiscard]] const SystemError& Error() const& { return std::get<1>(state_); }
    [[nodiscard]] SystemError Error() && { return std::get<1>(std::move(state_)); }

    // Whether it failed with this kind.
    [[nodiscard]] bool Failed(ErrorKind kind) const noexcept {
        return state_.index() == 1 && std::get<1>(state_).kind == kind;
    }

private:
    std::variant<T, SystemError> state_;
};

template <>
class [[nodiscard]] Result<void> {
public:
    Result() = default;
    Result(SystemError error) : error_(std::move(error)) {}

    [[nodiscard]] bool ok() const noexcept { return !error_.has_value(); }

    // Only when !ok(): asked of a success, they throw std::bad_optional_access.
    [[nodiscard]] const SystemError& Error() const& { return error_.value(); }
    [[nodiscard]] SystemError Error() && { return std::move(error_).value(); }

    [[nodiscard]] bool Failed(ErrorKind kind) const noexcept { return error_ && error_->kind == kind; }

private:
    std::optional<SystemError> error_;
};

// For the calls whose failure changes nothing for the caller (a socket option on a connection
// that is closed next, a close_notify a peer may never read): said where it is done.
template <typename T>
void IgnoreFailure(const Result<T>&) noexcept {}

}  // namespace platform
