// Stream sockets behind one small interface: Winsock 2 on Windows, BSD sockets elsewhere.
// Every call returns a Windows Sockets error code (0 on success) on both platforms, so the
// socket layer above reports the same numbers everywhere.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

using SocketHandle = std::intptr_t;
inline constexpr SocketHandle kInvalidSocket = -1;

namespace wsa {
inline constexpr int kInterrupted = 10004;
inline constexpr int kInvalidArgument = 10022;
inline constexpr int kWouldBlock = 10035;
inline constexpr int kInProgress = 10036;
inline constexpr int kNotSocket = 10038;
inline constexpr int kAddressFamily = 10047;
inline constexpr int kAddressInUse = 10048;
inline constexpr int kAddressNotAvailable = 10049;
inline constexpr int kNetworkDown = 10050;
inline constexpr int kConnectionAborted = 10053;
inline constexpr int kConnectionReset = 10054;
inline constexpr int kNoBuffers = 10055;
inline constexpr int kNotConnected = 10057;
inline constexpr int kTimedOut = 10060;
inline constexpr int kConnectionRefused = 10061;
inline constexpr int kHostNotFound = 11001;
}  // namespace wsa

enum class AddressFamily { kAny, kIPv4, kIPv6 };

// A resolved socket address, kept as the system's own bytes.
struct ResolvedAddress {
    alignas(8) std::array<unsigned char, 128> storage{};
    int length = 0;
    AddressFamily family = AddressFamily::kAny;
};

struct SocketAddress {
    std::string ip;
    int port = 0;
};

// Starts the socket library (Windows Sockets 2.2) once per process; returns its error code. The
// calls below start it themselves when nobody did.
int StartSockets();

// Resolves address and port texts; a dotted IPv4 address selects IPv4, an IPv6 address IPv6,
// anything else is looked up by name, preferring IPv4 addresses when asked.
int ResolveAddress(std::string_view ip, std::string_view port, bool prefer_ip4, ResolvedAddress& out);

int CreateStreamSocket(AddressFamily family, SocketHandle& out);
void CloseSocket(SocketHandle handle);

int SetLinger(SocketHandle handle, bool enabled, int seconds);
int SetNoDelay(SocketHandle handle, bool enabled);
// Bounds a blocking send; a send that cannot go on within the time reports kWouldBlock (POSIX)
// or kTimedOut (Windows, where the socket is of no further use after it).
int SetSendTimeout(SocketHandle handle, int milliseconds);
// Lets a listener bind a port that connections closed a moment ago still hold (TIME_WAIT), as
// Windows allows by itself; never lets two listeners share a port.
int AllowRebind(SocketHandle handle);

int Bind(SocketHandle handle, const ResolvedAddress& address);
int Listen(SocketHandle handle);
// A listener in non-blocking mode answers Accept with kWouldBlock when no connection waits.
int SetNonBlocking(SocketHandle handle, bool enabled);
// The connection is a blocking socket, whatever the mode of the listener.
int Accept(SocketHandle listener, SocketHandle& out);
int Connect(SocketHandle handle, const ResolvedAddress& address);

// Waits up to timeout_ms (-1 for no limit) for readability (data, a closed peer or, on a
// listening socket, a connection) or for writability.
int WaitReadable(SocketHandle handle, int timeout_ms, bool& ready);
int WaitWritable(SocketHandle handle, int timeout_ms, bool& ready);

enum class ReceiveStatus { kData, kNothingWaiting, kPeerClosed, kError };
// Receives what has already arrived without waiting for more. Where the system cannot tell a
// closed peer from an empty queue without waiting, it reports kNothingWaiting.
ReceiveStatus ReceiveWaiting(SocketHandle handle, char* buffer, std::size_t capacity, std::size_t& received,
                             int& error);

// Sends up to length bytes on a blocking socket; sent tells how many went. kWouldBlock or
// kTimedOut when nothing could go within the send time-out.
int Send(SocketHandle handle, const char* data, std::size_t length, std::size_t& sent);
int ShutdownSend(SocketHandle handle);

// The reason of a socket error code in words, lower case (for example "address already in use"),
// as one line; the system's own words for a code this layer has none for.
std::string SocketErrorText(int code);

int PeerAddress(SocketHandle handle, SocketAddress& out);
int LocalAddress(SocketHandle handle, SocketAddress& out);

}  // namespace platform
