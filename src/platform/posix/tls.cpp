// TLS with OpenSSL. The library works on memory buffers and this file moves the bytes between
// them and the socket itself: so every wait is a poll bounded by the caller's time, and every send
// carries MSG_NOSIGNAL, as OpenSSL's own socket writes would not.
#include <openssl/bio.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "platform/deadline.h"
#include "platform/posix/errors.h"
#include "platform/posix/tls_ticket_keys.h"
#include "platform/socket_access.h"
#include "platform/tls.h"

namespace platform {
namespace {

struct FreeContext {
    void operator()(SSL_CTX* context) const { SSL_CTX_free(context); }
};
struct FreeSsl {
    void operator()(SSL* ssl) const { SSL_free(ssl); }
};
struct FreeBio {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct FreeX509 {
    void operator()(X509* certificate) const { X509_free(certificate); }
};
struct FreeKey {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};

// The library's reason for the last failure, and its queue emptied for the next one.
std::string LibraryError(std::string_view what) {
    std::string text(what);
    const unsigned long code = ERR_get_error();
    if (code != 0) {
        char reason[256];
        ERR_error_string_n(code, reason, sizeof reason);
        text += ": ";
        text += reason;
    }
    ERR_clear_error();
    return text;
}

SystemError Failure(std::string_view what) {
    return {ErrorKind::kInvalidInput, 0, LibraryError(what)};
}

// Waits for events on the socket until the deadline.
Result<void> WaitFor(int fd, short events, const Deadline& deadline) {
    for (;;) {
        pollfd entry{fd, events, 0};
        const int n = poll(&entry, 1, deadline.LeftMs());
        if (n > 0) return {};
        if (n == 0) return SystemError{ErrorKind::kTimedOut};
        if (errno != EINTR) return posix::LastErrno();
    }
}

class OpenSslConnection final : public TlsConnection {
public:
    OpenSslConnection(SSL_CTX* context, int fd) : fd_(fd), ssl_(SSL_new(context)) {
        if (!ssl_) return;
        // Memory buffers on both sides; the SSL object owns them once set.
        BIO* in = BIO_new(BIO_s_mem());
        BIO* out = BIO_new(BIO_s_mem());
        if (!in || !out) {
            BIO_free(in);
            BIO_free(out);
            ssl_.reset();
            return;
        }
        in_ = in;
        out_ = out;
        SSL_set_bio(ssl_.get(), in, out);
        SSL_set_accept_state(ssl_.get());
    }
    ~OpenSslConnection() override { ERR_clear_error(); }

    Result<void> Handshake(int timeout_ms) override {
        if (!ssl_)
            return SystemError{ErrorKind::kNoResources, ENOMEM,
                               "The TLS library could not start a connection"};
        const Deadline deadline(timeout_ms);
        for (;;) {
            const int result = SSL_do_handshake(ssl_.get());
            const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_.get(), result);
            // The server's flight, or the alert that says why the handshake failed.
            Result<void> flushed = Flush(deadline);
            if (error == SSL_ERROR_NONE) {
                handshaken_ = flushed.ok();
                return flushed;
            }
            if (error != SSL_ERROR_WANT_READ) return Aborted("SSL_do_handshake");
            if (!flushed.ok()) return flushed;
            if (Result<void> filled = Fill(deadline); !filled.ok()) return filled;
        }
    }

    Result<std::size_t> Read(char* buffer, std::size_t capacity, int timeout_ms) override {
        const Deadline deadline(timeout_ms);
        for (;;) {
            std::size_t received = 0;
            const int result = SSL_read_ex(ssl_.get(), buffer, capacity, &received);
            const int error = result == 1 ? SSL_ERROR_NONE : SSL_get_error(ssl_.get(), result);
            // Reading may have produced something to send (a key update's answer).
            Result<void> flushed = Flush(deadline);
            if (error == SSL_ERROR_NONE) return received;
            if (error == SSL_ERROR_ZERO_RETURN) return SystemError{ErrorKind::kPeerClosed};
            if (error != SSL_ERROR_WANT_READ) return Aborted("SSL_read_ex");
            if (!flushed.ok()) return std::move(flushed).Error();
            if (Result<void> filled = Fill(deadline); !filled.ok()) return std::move(filled).Error();
        }
    }

    Result<void> Write(const char* data, std::size_t length, int timeout_ms) override {
        const Deadline deadline(timeout_ms);
        std::size_t sent = 0;
        // A memory buffer takes every record at once; what counts is getting it onto the wire.
        while (sent < length) {
            std::size_t written = 0;
            if (SSL_write_ex(ssl_.get(), data + sent, length - sent, &written) != 1)
                return Aborted("SSL_write_ex");
            if (Result<void> flushed = Flush(deadline); !flushed.ok()) return flushed;
            sent += written;
        }
        return {};
    }

    std::string SealLastAnswer(std::string_view data) override {
        std::string records;
        if (!handshaken_ || shut_) return records;
        shut_ = true;
        std::size_t written = 0;
        if (!data.empty() && SSL_write_ex(ssl_.get(), data.data(), data.size(), &written) != 1) {
            ERR_clear_error();
            return records;
        }
        SSL_shutdown(ssl_.get());
        ERR_clear_error();
        // The memory buffer holds every record in order, anything not yet sent first.
        char* pending = nullptr;
        const long size = BIO_get_mem_data(out_, &pending);
        if (size > 0) records.assign(pending, static_cast<std::size_t>(size));
        return records;
    }

    void Shutdown() override {
        if (!handshaken_ || shut_) return;
        shut_ = true;
        SSL_shutdown(ssl_.get());
        // One short try: a peer that does not read is not waited for.
        IgnoreFailure(Flush(Deadline(100)));
        ERR_clear_error();
    }

private:
    // The peer sent what is not TLS or fails it: the library's words say what.
    static SystemError Aborted(std::string_view call) {
        return {ErrorKind::kProtocol, 0, LibraryError(call)};
    }

    // Sends everything the library has written to its buffer.
    Result<void> Flush(const Deadline& deadline) {
        char* pending = nullptr;
        for (;;) {
            const long size = BIO_get_mem_data(out_, &pending);
            if (size <= 0) return {};
            const ssize_t n = send(fd_, pending, static_cast<std::size_t>(size), MSG_NOSIGNAL | MSG_DONTWAIT);
            if (n > 0) {
                char discard[16384];
                for (long left = n; left > 0;)
                    left -= BIO_read(out_, discard, static_cast<int>(std::min<long>(left, sizeof discard)));
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return posix::LastErrno();
            if (Result<void> waited = WaitFor(fd_, POLLOUT, deadline); !waited.ok()) return waited;
        }
    }

    // Hands the library what the peer has sent, waiting until the deadline for it.
    Result<void> Fill(const Deadline& deadline) {
        char chunk[16384 + 512];
        for (;;) {
            const ssize_t n = recv(fd_, chunk, sizeof chunk, MSG_DONTWAIT);
            if (n > 0) {
                BIO_write(in_, chunk, static_cast<int>(n));
                return {};
            }
            // The end of the stream without close_notify: a record may have been cut short.
            if (n == 0) return SystemError{ErrorKind::kPeerClosed};
            if (errno == EINTR) continue;
            if (errno != EAGAIN && errno != EWOULDBLOCK) return posix::LastErrno();
            if (Result<void> waited = WaitFor(fd_, POLLIN, deadline); !waited.ok()) return waited;
        }
    }

    int fd_;
    std::unique_ptr<SSL, FreeSsl> ssl_;
    BIO* in_ = nullptr;   // owned by ssl_
    BIO* out_ = nullptr;  // owned by ssl_
    bool handshaken_ = false;
    bool shut_ = false;
};

// Seals a new ticket with the current key (enc 1) or opens one with the key it names (enc 0):
// 1 done, 2 opened and to be sealed anew (yesterday's key, or TLS 1.3), 0 no ticket (a full handshake).
int TicketKeyCallback(SSL* ssl, unsigned char* key_name, unsigned char* iv, EVP_CIPHER_CTX* cipher,
                      EVP_MAC_CTX* mac, int enc) {
    auto* keys = static_cast<posix::TicketKeys*>(SSL_CTX_get_app_data(SSL_get_SSL_CTX(ssl)));
    if (keys == nullptr) return 0;
    std::optional<posix::TicketKeys::Found> found;
    if (enc == 1) {
        const std::optional<posix::TicketKey> current = keys->Current();
        if (!current || RAND_bytes(iv, EVP_CIPHER_get_iv_length(EVP_aes_256_cbc())) != 1) return 0;
        std::copy(current->name.begin(), current->name.end(), key_name);
        found = posix::TicketKeys::Found{*current, false};
    } else {
        found = keys->Named(key_name);
        if (!found) return 0;
    }
    char digest[] = "SHA256";
    OSSL_PARAM params[] = {OSSL_PARAM_construct_octet_string(OSSL_MAC_PARAM_KEY, found->key.mac_key.data(),
                                                             found->key.mac_key.size()),
                           OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
                           OSSL_PARAM_construct_end()};
    if (EVP_MAC_CTX_set_params(mac, params) != 1) return -1;
    const int ready =
        enc == 1 ? EVP_EncryptInit_ex(cipher, EVP_aes_256_cbc(), nullptr, found->key.cipher_key.data(), iv)
                 : EVP_DecryptInit_ex(cipher, EVP_aes_256_cbc(), nullptr, found->key.cipher_key.data(), iv);
    if (ready != 1) return -1;
    // A resumed TLS 1.3 session is used up on the client's side, so it gets a new ticket each time.
    return found->previous || (enc == 0 && SSL_version(ssl) >= TLS1_3_VERSION) ? 2 : 1;
}

class OpenSslContext final : public TlsServerContext {
public:
    explicit OpenSslContext(std::unique_ptr<SSL_CTX, FreeContext> context)
        : context_(std::move(context)),
          ticket_keys_(
              [](unsigned char* bytes, std::size_t length) {
                  return RAND_priv_bytes(bytes, static_cast<int>(length)) == 1;
              },
              [] { return std::chrono::steady_clock::now(); }) {
        SSL_CTX_set_app_data(context_.get(), &ticket_keys_);
        SSL_CTX_set_tlsext_ticket_key_evp_cb(context_.get(), TicketKeyCallback);
    }
    std::unique_ptr<TlsConnection> Wrap(const Socket& connection) const override {
        return std::make_unique<OpenSslConnection>(context_.get(),
                                                   static_cast<int>(SocketAccess::HandleOf(connection)));
    }

private:
    std::unique_ptr<SSL_CTX, FreeContext> context_;
    // Declared after the context, so freed before it; the context has no connection left by then.
    posix::TicketKeys ticket_keys_;
};

std::unique_ptr<BIO, FreeBio> MemoryOf(const std::string& text) {
    return std::unique_ptr<BIO, FreeBio>(BIO_new_mem_buf(text.data(), static_cast<int>(text.size())));
}

}  // namespace

Result<std::shared_ptr<const TlsServerContext>> MakeTlsServerContext(const TlsSettings& settings) {
    if (settings.certificate_pem.empty() || settings.key_pem.empty()) {
        return SystemError{ErrorKind::kInvalidInput, 0,
                           "HTTPS needs TLSCertificate and TLSKey (PEM files) on this system"};
    }
    ERR_clear_error();
    std::unique_ptr<SSL_CTX, FreeContext> context(SSL_CTX_new(TLS_server_method()));
    if (!context) return Failure("The TLS library could not start");
    SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION);
    // Renegotiation asked for by a client costs the server a handshake for each request of it.
    SSL_CTX_set_options(context.get(), SSL_OP_NO_RENEGOTIATION);

    auto certificates = MemoryOf(settings.certificate_pem);
    std::unique_ptr<X509, FreeX509> leaf(PEM_read_bio_X509(certificates.get(), nullptr, nullptr, nullptr));
    if (!leaf || SSL_CTX_use_certificate(context.get(), leaf.get()) != 1)
        return Failure("TLSCertificate holds no usable certificate");
    // The rest of the file is the chain up to the issuer the clients know.
    while (X509* next = PEM_read_bio_X509(certificates.get(), nullptr, nullptr, nullptr)) {
        if (SSL_CTX_add0_chain_cert(context.get(), next) != 1) {
            X509_free(next);
            return Failure("TLSCertificate holds a certificate that cannot be used");
        }
    }
    ERR_clear_error();  // the end of the file ends the loop with an error of its own

    auto key_text = MemoryOf(settings.key_pem);
    std::unique_ptr<EVP_PKEY, FreeKey> key(
        PEM_read_bio_PrivateKey(key_text.get(), nullptr, nullptr, nullptr));
    if (!key) return Failure("TLSKey holds no usable private key (it must not have a passphrase)");
    if (SSL_CTX_use_PrivateKey(context.get(), key.get()) != 1 ||
        SSL_CTX_check_private_key(context.get()) != 1)
        return Failure("TLSKey is not the key of the certificate in TLSCertificate");
    return std::shared_ptr<const TlsServerContext>(std::make_shared<OpenSslContext>(std::move(context)));
}

void ReleaseThreadTlsState() {
    OPENSSL_thread_stop();
}

}  // namespace platform
