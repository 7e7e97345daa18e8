// TLS for the listener: a server context made once from the operator's certificate, and a
// connection over an accepted socket whose every step is bounded by a time-out, so a client that
// stalls or sends garbage costs its connection and nothing more. OpenSSL on POSIX; on Windows the
// system's own TLS.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "platform/result.h"
#include "platform/sockets.h"

namespace platform {

struct TlsSettings {
    std::string certificate_pem;  // the certificate, then any intermediate ones
    std::string key_pem;
    std::string certificate_thumbprint;  // Windows: a certificate of the machine's store instead
};

// One accepted connection. A call fails as kTimedOut when the time ran out, kPeerClosed when the
// peer closed, and kProtocol, with the TLS library's words for it, for anything the peer sent
// that is not TLS or fails it.
class TlsConnection {
public:
    virtual ~TlsConnection() = default;
    virtual Result<void> Handshake(int timeout_ms) = 0;
    // Up to capacity bytes of the peer's data, waiting up to timeout_ms for the first.
    virtual Result<std::size_t> Read(char* buffer, std::size_t capacity, int timeout_ms) = 0;
    // All length bytes, or the failure that stopped them.
    virtual Result<void> Write(const char* data, std::size_t length, int timeout_ms) = 0;
    // Tells the peer the data has ended (close_notify) without waiting for its answer.
    virtual void Shutdown() = 0;
    // The records that carry data and then close_notify, for whoever sends them later on the bare
    // socket (a held-back answer goes out after this object is gone). Empty when they cannot be
    // made. The connection is over afterwards.
    virtual std::string SealLastAnswer(std::string_view data) = 0;
};

class TlsServerContext {
public:
    virtual ~TlsServerContext() = default;
    // The socket stays the caller's, and must outlive the connection.
    virtual std::unique_ptr<TlsConnection> Wrap(const Socket& connection) const = 0;
};

// TLS 1.2 and 1.3 only, with the library's default ciphers. The error names what is wrong with
// the certificate or the key.
Result<std::shared_ptr<const TlsServerContext>> MakeTlsServerContext(const TlsSettings& settings);

// Frees what the TLS library keeps for the calling thread (its random generators, its errors),
// when a thread that served TLS connections ends, so a program that ends leaves none behind.
void ReleaseThreadTlsState();

}  // namespace platform
