// Named pipes of the local machine, "\\.\pipe\NAME". Windows: named pipes with overlapped I/O.
// POSIX: a Unix socket of type SOCK_SEQPACKET named $CORVANE_PIPE_DIR/NAME (else
// $XDG_RUNTIME_DIR/corvane/NAME, else /tmp/corvane-<uid>/NAME, a folder of mode 0700); a client
// accepts a server only when the socket's peer runs as its own user or as root.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"

namespace platform {

// The calls fail as kNotFound when nobody serves the pipe, kAccessDenied when the pipe or its
// folder is not to be trusted (or, for a server, when another holds the name), kPeerClosed when
// the other side went away, and kStopped once Stop was called.
class PipeConnection {
public:
    virtual ~PipeConnection() = default;
    // Waits for the next message, as the pipe keeps messages apart (Windows message mode, a
    // SOCK_SEQPACKET socket); from a Windows server that made a byte pipe, one completed read with
    // whatever waits behind a read that filled the buffer. The buffer grows to the largest message
    // and stays so.
    virtual Result<std::string> ReadMessage() = 0;
    // Sends one message; may be called while another thread reads.
    virtual Result<void> Write(std::string_view message) = 0;
    // Makes a waiting or later ReadMessage fail as kStopped; may be called from any thread.
    virtual void Stop() = 0;
};

// The system's path of the pipe named name (for messages and tests).
std::string PipePath(std::string_view name);

// Connects to an existing pipe.
Result<std::unique_ptr<PipeConnection>> OpenPipe(std::string_view name);

// The server side, for a stand-in of the program that owns a pipe.
class PipeServer {
public:
    virtual ~PipeServer() = default;
    // Waits for the next client.
    virtual Result<std::unique_ptr<PipeConnection>> Accept() = 0;
    virtual void Stop() = 0;
};

Result<std::unique_ptr<PipeServer>> ListenOnPipe(std::string_view name);

}  // namespace platform
