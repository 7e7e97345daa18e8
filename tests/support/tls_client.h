// A TLS client for tests (OpenSSL, POSIX only) that trusts only the certificate it is given, and
// can cut a record short; and a self-signed test certificate made by the openssl tool.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

struct TestCertificate {
    std::filesystem::path certificate_file;
    std::filesystem::path key_file;
    std::string certificate_pem;
    std::string key_pem;
};

enum class KeyKind { kEllipticCurve, kRsa };

// A fresh key and a self-signed certificate for localhost and 127.0.0.1, written into folder.
TestCertificate MakeTestCertificate(const std::filesystem::path& folder, std::string_view name = "server",
                                    KeyKind kind = KeyKind::kEllipticCurve);

class TlsClient {
public:
    // Connects to 127.0.0.1:port; the handshake comes with Handshake.
    explicit TlsClient(int port);
    ~TlsClient();
    TlsClient(const TlsClient&) = delete;
    TlsClient& operator=(const TlsClient&) = delete;

    // Trusts only trusted_pem and checks that the certificate names 127.0.0.1; max_version 0 for
    // the library's newest (else e.g. TLS1_1_VERSION). False with the reason in failure().
    bool Handshake(const std::string& trusted_pem, int max_version = 0);
    // The same, offering to resume the session that Session() gave of an earlier connection.
    bool Resume(const std::string& trusted_pem, const std::string& session, int max_version = 0);
    // The session the server gave (TLS 1.3 sends it after the handshake: read first), in the
    // library's stored form; empty when there is none to resume.
    std::string Session() const;
    // Whether the handshake resumed the session offered.
    bool Resumed() const;
    bool Send(std::string_view data);
    // The record that would carry data, for a test to send in part.
    std::string Seal(std::string_view data);
    bool SendRaw(std::string_view bytes);
    void ShutdownSend();
    // Everything until the server closes (close_notify or the end of the stream) or timeout_ms
    // passes without new data.
    std::string ReadAll(int timeout_ms = 10000);
    // True when the server closed the connection within timeout_ms.
    bool ClosedWithin(int timeout_ms);

    // Whether the server ended its data with close_notify, not by just closing the stream.
    bool ReceivedCloseNotify() const;
    std::string protocol() const;  // "TLSv1.3" and the like
    const std::string& failure() const { return failure_; }

private:
    bool Flush();
    bool Fill(int timeout_ms);

    int fd_ = -1;
    struct State;
    std::unique_ptr<State> state_;
    std::string failure_;
};

// One request over a checked TLS connection; the raw reply, or "" when the handshake failed.
std::string TlsExchange(int port, const std::string& trusted_pem, std::string_view request);

}  // namespace testing_support
