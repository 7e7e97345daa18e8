// The blocking TCP socket beneath the listener and the workers: a buffer of received bytes, line
// and fixed-length reads with time-outs, and every failure reported as a code in LastError.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/files.h"
#include "platform/result.h"
#include "platform/sockets.h"
#include "platform/tls.h"

namespace http {

// The codes LastError holds: those of Windows Sockets, on every system, for the failures the
// layer above tells apart; the system's own number for any other.
inline constexpr int kErrorPeerClosed = 10054;
inline constexpr int kErrorTimedOut = 10060;
inline constexpr int kErrorLineTooLong = 10055;  // a line longer than MaxLineLength

// The LastError code of a failure, decided by its kind.
int LastErrorCodeOf(const platform::SystemError& error);

class TBlockSocket {
public:
    TBlockSocket() = default;
    ~TBlockSocket() { Release(); }
    TBlockSocket(const TBlockSocket&) = delete;
    TBlockSocket& operator=(const TBlockSocket&) = delete;

    // 0 after a call that succeeded, else the code of LastFailure.
    int LastError = 0;
    std::size_t MaxLineLength = 0;   // 0: no limit
    bool InterPacketTimeout = true;  // a time-out bounds each wait for data, not the whole read
    std::size_t SendMaxChunk = 65536;
    int NonblockSendTimeout = 15000;
    bool PreferIP4 = true;

    // The failure that set LastError, with the system's own code and words.
    const platform::SystemError& LastFailure() const { return last_failure_; }

    const platform::Socket& Handle() const { return socket_; }

    // Takes over an accepted connection: resets the counters and reads the peer's address (the
    // local one is read when first asked for).
    void Attach(platform::Socket connection);
    // The same, with the peer's address already read.
    void Attach(platform::Socket connection, const platform::SocketAddress& peer);
    // Queued until the handle exists; the system takes whole seconds.
    void SetLinger(bool enabled, int milliseconds);
    // Applied at once when the handle exists, else queued like linger.
    void SetSendTimeout(int milliseconds);
    // The send time-out the connection has already, from its listener: noted, with no call.
    void NoteInheritedSendTimeout(int milliseconds) { send_timeout_ms_ = milliseconds; }
    // Queued like linger: a listener may bind a port that closed connections still hold.
    void AllowRebind();

    // From now on every byte goes through TLS over the attached connection; false with LastError
    // set when the handshake failed or was not done within timeout_ms.
    bool StartTls(const platform::TlsServerContext& context, int timeout_ms);
    // Ends what this side sends (after close_notify under TLS); the peer may still send.
    void ShutdownSend();

    void Bind(std::string_view ip, std::string_view port);
    bool CanRead(int timeout_ms);

    // One line up to CR LF (not included; a lone CR or LF does not end a line); empty with
    // LastError set on failure, when what arrived stays in the buffer.
    std::string RecvString(int timeout_ms);
    // Up to length bytes into destination; the result is the number delivered.
    std::size_t RecvBufferEx(char* destination, std::size_t length, int timeout_ms);
    // Appends up to length bytes to destination, growing it only as data arrives.
    std::size_t RecvAppend(std::string& destination, std::size_t length, int timeout_ms);

    std::size_t SendBuffer(const char* data, std::size_t length);
    std::size_t SendString(std::string_view data) { return SendBuffer(data.data(), data.size()); }
    // Sends head, then up to length bytes of the file straight from it, bounded by the send
    // time-out; the result is the number of the file's bytes that went (fewer when it ended first).
    std::uint64_t SendFile(std::string_view head, platform::FileReader& file, std::uint64_t length);

    std::string GetRemoteSinIP() const { return remote_.ip; }
    int GetRemoteSinPort() const { return remote_.port; }
    std::string GetLocalSinIP() const { return LocalAddressRecord().ip; }
    int GetLocalSinPort() const { return LocalAddressRecord().port; }
    std::uint64_t BytesReceived() const { return bytes_received_; }
    std::uint64_t BytesSent() const { return bytes_sent_; }
    // Bytes received but not yet handed out.
    std::size_t Buffered() const { return buffer_.size(); }

    void Release();
    // Gives the connection up without closing it, for a held-back answer that whoever takes it
    // sends on the bare socket: over TLS the answer becomes its records, ended by close_notify, and
    // comes back empty when they cannot be made.
    platform::Socket DetachWithAnswer(std::string& answer);

protected:
    using Option = std::function<platform::Result<void>(const platform::Socket&)>;

    // Creates the handle for family when there is none and applies the delayed options.
    bool EnsureHandle(platform::AddressFamily family);
    void ApplyOption(Option option);
    // Appends the next piece of data to buffer_; false with LastError set on failure.
    bool ReceivePiece(int timeout_ms);
    int RemainingTimeout(int timeout_ms, std::uint64_t started_ms) const;
    const platform::SocketAddress& LocalAddressRecord() const;
    std::uint64_t SendFileThroughTls(std::string_view head, platform::FileReader& file, std::uint64_t length);
    // Records the outcome of a call: LastError 0 for a success, else the failure's code.
    bool Note(const platform::Result<void>& result);
    void Fail(platform::SystemError error);
    void Succeed() { LastError = 0; }

    platform::Socket socket_;
    std::string buffer_;
    std::vector<Option> delayed_options_;
    mutable platform::SocketAddress local_;
    mutable bool local_known_ = false;
    platform::SocketAddress remote_;
    std::uint64_t bytes_received_ = 0;
    std::uint64_t bytes_sent_ = 0;
    int send_timeout_ms_ = -1;
    std::unique_ptr<platform::TlsConnection> tls_;
    platform::SystemError last_failure_;
};

class TTCPBlockSocket : public TBlockSocket {
public:
    void Listen();
    // A new connection, or none with LastError set.
    platform::Socket Accept();
};

}  // namespace http
