// Named pipes of the local machine, "\\.\pipe\NAME". Windows: named pipes with overlapped I/O.
// POSIX: a Unix socket of type SOCK_SEQPACKET named $CORVANE_PIPE_DIR/NAME (else
// $XDG_RUNTIME_DIR/corvane/NAME, else /tmp/corvane-<uid>/NAME, a folder of mode 0700); a client
// accepts a server only when the socket's peer runs as its own user or as root.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace platform {

// System error codes, as Windows numbers them.
namespace pipe_error {
inline constexpr int kFileNotFound = 2;
inline constexpr int kAccessDenied = 5;
inline constexpr int kBrokenPipe = 109;
inline constexpr int kPipeBusy = 231;
}  // namespace pipe_error

class PipeConnection {
public:
    enum class ReadResult { kMessage, kStopped, kClosed, kError };

    virtual ~PipeConnection() = default;
    // Waits for the next message, as the pipe keeps messages apart (Windows message mode, a
    // SOCK_SEQPACKET socket); from a Windows server that made a byte pipe, one completed read with
    // whatever waits behind a read that filled the buffer. The buffer grows to the largest message
    // and stays so. kStopped once Stop is called; kClosed when the other side went away.
    virtual ReadResult ReadMessage(std::string& message, int& error) = 0;
    // Sends one message; may be called while another thread reads. Returns a system error code.
    virtual int Write(std::string_view message) = 0;
    // Makes a waiting or later ReadMessage return kStopped; may be called from any thread.
    virtual void Stop() = 0;
};

// The system's path of the pipe named name (for messages and tests).
std::string PipePath(std::string_view name);

// Connects to an existing pipe; returns a system error code.
int OpenPipe(std::string_view name, std::unique_ptr<PipeConnection>& out);

// The server side, for a stand-in of the program that owns a pipe.
class PipeServer {
public:
    virtual ~PipeServer() = default;
    // Waits for the next client; kStopped (as an error code of -1) once Stop is called.
    virtual int Accept(std::unique_ptr<PipeConnection>& out) = 0;
    virtual void Stop() = 0;
};

int ListenOnPipe(std::string_view name, std::unique_ptr<PipeServer>& out);

}  // namespace platform
