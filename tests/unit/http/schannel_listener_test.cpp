// The listener for HTTPS on Windows, with SChannel's client checking the certificate: a page and a
// body of many records. Wine's SChannel cannot act as a server (SchannelServer.* in the platform
// tests shows the call and its status), so there these stop at the failed handshake, after
// checking that it cost only its own connection.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "http/http_daemon.h"
#include "platform/tls.h"
#include "support/fake_clock.h"
#include "support/http_client.h"
#include "support/schannel_client.h"

namespace {

std::string Fixture(const std::string& name) {
    std::ifstream in(std::string(CORVANE_TLS_CERTIFICATES_DIR) + "\\" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool UnderWine() {
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll && GetProcAddress(ntdll, "wine_get_version");
}

class SchannelListener : public testing::Test {
protected:
    void Start(std::string body) {
        auto tls = platform::MakeTlsServerContext({Fixture("server.crt"), Fixture("server.key"), {}});
        ASSERT_TRUE(tls.ok()) << tls.Error().text;
        daemon_ = http::TTCPHttpDaemon::Create();
        daemon_->IP = "127.0.0.1";
        daemon_->Port = testing_support::FreeLoopbackPort();
        daemon_->Handler = [body](http::Request request) {
            return http::Response{200, {"Content-type: text/plain"}, request.target + " " + body, {}};
        };
        daemon_->Limits.RequestTimeout = 2000;
        daemon_->Clock = std::make_shared<testing_support::FakeClock>();
        daemon_->Tls = std::move(tls).Value();
        daemon_->Start();
        const auto listening = daemon_->WaitListening(5000);
        ASSERT_TRUE(listening && listening->ok());
    }
    void TearDown() override {
        if (!daemon_) return;
        daemon_->Terminate();
        daemon_->WaitFor(5000);
    }

    // The reply to target, or "" with the reason given when the handshake failed.
    std::string Fetch(const std::string& target, std::string& failure) {
        testing_support::SchannelClient client(daemon_->Port);
        if (!client.Handshake(Fixture("server.crt"), 5000)) {
            failure = client.failure();
            const auto started = std::chrono::steady_clock::now();
            EXPECT_TRUE(client.ClosedWithin(5000));
            EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
            return {};
        }
        EXPECT_TRUE(client.Send("GET " + target + " HTTP/1.0\r\n\r\n"));
        return client.ReadAll(5000);
    }

    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
};

TEST_F(SchannelListener, ServesAPageAndABodyOfManyRecords) {
    const std::string body(300000, 'x');
    Start(body);
    std::string failure;
    const auto reply = testing_support::ParseReply(Fetch("/a?b=1", failure));
    if (!failure.empty()) {
        for (int i = 0; i < 200 && daemon_->OpenConnections() > 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(daemon_->OpenConnections(), 0);
        if (UnderWine())
            GTEST_SKIP() << "Wine's SChannel cannot act as a TLS server; the client said: " << failure;
        FAIL() << failure;
    }
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "/a?b=1 " + body);
}

}  // namespace
