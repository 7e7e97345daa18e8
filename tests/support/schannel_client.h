// A TLS client for tests on Windows, SChannel's own client side over a real socket: it trusts only
// the certificate it is given (byte for byte), and says which call failed with which status.
#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace testing_support {

class SchannelClient {
public:
    // Connects to 127.0.0.1:port; the handshake comes with Handshake.
    explicit SchannelClient(int port);
    ~SchannelClient();
    SchannelClient(const SchannelClient&) = delete;
    SchannelClient& operator=(const SchannelClient&) = delete;

    bool connected() const;
    // False with the reason in failure().
    bool Handshake(const std::string& trusted_certificate_pem, int timeout_ms = 10000);
    bool Send(std::string_view data);
    // Everything until the server closes (close_notify or the end of the stream) or timeout_ms
    // passes without new data.
    std::string ReadAll(int timeout_ms = 10000);
    // True when the server closed the connection within timeout_ms (whatever it sent before).
    bool ClosedWithin(int timeout_ms);

    const std::string& failure() const { return failure_; }

private:
    struct State;
    std::unique_ptr<State> state_;
    std::string failure_;
};

}  // namespace testing_support
