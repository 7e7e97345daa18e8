// The TLS test client over memory buffers, so a test decides which bytes reach the wire.
#include "support/tls_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <stdexcept>

#include "support/temp_dir.h"

namespace testing_support {

TestCertificate MakeTestCertificate(const std::filesystem::path& folder, std::string_view name,
                                    KeyKind kind) {
    TestCertificate made;
    made.certificate_file = folder / (std::string(name) + ".crt");
    made.key_file = folder / (std::string(name) + ".key");
    const std::string command =
        std::string("openssl req -x509 -newkey ") +
        (kind == KeyKind::kRsa ? "rsa:2048" : "ec -pkeyopt ec_paramgen_curve:prime256v1") +
        " -nodes -days 2 -subj /CN=localhost"
        " -addext subjectAltName=DNS:localhost,IP:127.0.0.1 -keyout '" +
        made.key_file.string() + "' -out '" + made.certificate_file.string() + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) throw std::runtime_error("openssl could not make a certificate");
    made.certificate_pem = ReadWholeFile(made.certificate_file);
    made.key_pem = ReadWholeFile(made.key_file);
    return made;
}

struct TlsClient::State {
    SSL_CTX* context = nullptr;
    SSL* ssl = nullptr;
    BIO* in = nullptr;
    BIO* out = nullptr;
    ~State() {
        SSL_free(ssl);
        SSL_CTX_free(context);
    }
};

TlsClient::TlsClient(int port) : state_(std::make_unique<State>()) {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(static_cast<std::uint16_t>(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) failure_ = "connect failed";
}

TlsClient::~TlsClient() {
    if (fd_ >= 0) close(fd_);
}

bool TlsClient::Handshake(const std::string& trusted_pem, int max_version) {
    return Resume(trusted_pem, {}, max_version);
}

std::string TlsClient::Session() const {
    SSL_SESSION* session = state_->ssl ? SSL_get1_session(state_->ssl) : nullptr;
    if (session == nullptr || SSL_SESSION_is_resumable(session) != 1) {
        SSL_SESSION_free(session);
        return {};
    }
    std::string bytes(static_cast<std::size_t>(i2d_SSL_SESSION(session, nullptr)), '\0');
    auto* at = reinterpret_cast<unsigned char*>(bytes.data());
    i2d_SSL_SESSION(session, &at);
    SSL_SESSION_free(session);
    return bytes;
}

bool TlsClient::Resumed() const {
    return state_->ssl && SSL_session_reused(state_->ssl) == 1;
}

bool TlsClient::Resume(const std::string& trusted_pem, const std::string& session, int max_version) {
    State& s = *state_;
    s.context = SSL_CTX_new(TLS_client_method());
    if (max_version != 0) {
        SSL_CTX_set_min_proto_version(s.context, 0);
        SSL_CTX_set_max_proto_version(s.context, max_version);
        SSL_CTX_set_security_level(s.context, 0);
    }
    BIO* trusted = BIO_new_mem_buf(trusted_pem.data(), static_cast<int>(trusted_pem.size()));
    X509* certificate = PEM_read_bio_X509(trusted, nullptr, nullptr, nullptr);
    BIO_free(trusted);
    X509_STORE_add_cert(SSL_CTX_get_cert_store(s.context), certificate);
    X509_free(certificate);
    SSL_CTX_set_verify(s.context, SSL_VERIFY_PEER, nullptr);
    s.ssl = SSL_new(s.context);
    X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(s.ssl), "127.0.0.1");
    s.in = BIO_new(BIO_s_mem());
    s.out = BIO_new(BIO_s_mem());
    SSL_set_bio(s.ssl, s.in, s.out);
    SSL_set_connect_state(s.ssl);
    if (!session.empty()) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(session.data());
        SSL_SESSION* offered = d2i_SSL_SESSION(nullptr, &bytes, static_cast<long>(session.size()));
        if (offered) SSL_set_session(s.ssl, offered);
        SSL_SESSION_free(offered);
    }
    for (;;) {
        const int result = SSL_do_handshake(s.ssl);
        if (!Flush()) return false;
        if (result == 1) return true;
        if (SSL_get_error(s.ssl, result) != SSL_ERROR_WANT_READ) {
            const long verify = SSL_get_verify_result(s.ssl);
            const char* reason = ERR_reason_error_string(ERR_get_error());
            failure_ = verify != X509_V_OK ? X509_verify_cert_error_string(verify)
                       : reason            ? reason
                                           : "handshake failed";
            ERR_clear_error();
            return false;
        }
        if (!Fill(10000)) {
            failure_ = "the server closed during the handshake";
            return false;
        }
    }
}

bool TlsClient::Flush() {
    char* pending = nullptr;
    const long size = BIO_get_mem_data(state_->out, &pending);
    if (size <= 0) return true;
    const bool sent = SendRaw(std::string_view(pending, static_cast<std::size_t>(size)));
    (void)BIO_reset(state_->out);
    return sent;
}

bool TlsClient::Fill(int timeout_ms) {
    pollfd entry{fd_, POLLIN, 0};
    if (poll(&entry, 1, timeout_ms) <= 0) return false;
    char chunk[65536];
    const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
    if (n <= 0) return false;
    BIO_write(state_->in, chunk, static_cast<int>(n));
    return true;
}

bool TlsClient::Send(std::string_view data) {
    std::size_t written = 0;
    if (SSL_write_ex(state_->ssl, data.data(), data.size(), &written) != 1) return false;
    return Flush();
}

std::string TlsClient::Seal(std::string_view data) {
    std::size_t written = 0;
    SSL_write_ex(state_->ssl, data.data(), data.size(), &written);
    char* pending = nullptr;
    const long size = BIO_get_mem_data(state_->out, &pending);
    std::string record(pending, static_cast<std::size_t>(size > 0 ? size : 0));
    (void)BIO_reset(state_->out);
    return record;
}

bool TlsClient::SendRaw(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

void TlsClient::ShutdownSend() {
    shutdown(fd_, SHUT_WR);
}

std::string TlsClient::ReadAll(int timeout_ms) {
    std::string data;
    char chunk[65536];
    for (;;) {
        std::size_t got = 0;
        const int result = SSL_read_ex(state_->ssl, chunk, sizeof chunk, &got);
        if (result == 1) {
            data.append(chunk, got);
            continue;
        }
        if (SSL_get_error(state_->ssl, result) != SSL_ERROR_WANT_READ) break;
        if (!Flush() || !Fill(timeout_ms)) break;
    }
    ERR_clear_error();
    return data;
}

bool TlsClient::ReceivedCloseNotify() const {
    return (SSL_get_shutdown(state_->ssl) & SSL_RECEIVED_SHUTDOWN) != 0;
}

bool TlsClient::ClosedWithin(int timeout_ms) {
    pollfd entry{fd_, POLLIN, 0};
    for (;;) {
        if (poll(&entry, 1, timeout_ms) <= 0) return false;
        char chunk[4096];
        const ssize_t n = recv(fd_, chunk, sizeof chunk, 0);
        // An alert may come first; what counts is the end.
        if (n <= 0) return true;
    }
}

std::string TlsClient::protocol() const {
    return state_->ssl ? SSL_get_version(state_->ssl) : "";
}

std::string TlsExchange(int port, const std::string& trusted_pem, std::string_view request) {
    TlsClient client(port);
    if (!client.Handshake(trusted_pem) || !client.Send(request)) return {};
    return client.ReadAll();
}

}  // namespace testing_support
