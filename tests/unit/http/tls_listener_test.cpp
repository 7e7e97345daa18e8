// The listener for HTTPS over loopback with a client that checks the certificate, and the ways a
// client can fail TLS: each costs only its own connection, within the request's time-out.
#include <gtest/gtest.h>
#include <openssl/ssl.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "http/http_daemon.h"
#include "platform/tls.h"
#include "support/fake_clock.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "support/tls_client.h"

namespace {

using testing_support::TlsClient;

class TlsListener {
public:
    TlsListener(const testing_support::TestCertificate& certificate, http::RequestLimits limits,
                http::RequestHandler handler) {
        auto tls = platform::MakeTlsServerContext({certificate.certificate_pem, certificate.key_pem, {}});
        EXPECT_TRUE(tls.ok()) << (tls.ok() ? "" : tls.Error().text);
        daemon_ = http::TTCPHttpDaemon::Create();
        daemon_->IP = "127.0.0.1";
        daemon_->Port = testing_support::FreeLoopbackPort();
        daemon_->Handler = std::move(handler);
        daemon_->Limits = limits;
        daemon_->Clock = std::make_shared<testing_support::FakeClock>();
        if (tls.ok()) daemon_->Tls = std::move(tls).Value();
        daemon_->Start();
        const auto listening = daemon_->WaitListening(5000);
        EXPECT_TRUE(listening && listening->ok());
    }
    ~TlsListener() {
        daemon_->Terminate();
        daemon_->WaitFor(5000);
        // The last thread to end would drop the TLS context on its own; the test program must not
        // reach its end, where the TLS library frees its locks, while that thread still uses them.
        for (int i = 0; i < 500 && daemon_.use_count() > 1; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    int port() const { return daemon_->Port; }
    int open() const { return daemon_->OpenConnections(); }

private:
    std::shared_ptr<http::TTCPHttpDaemon> daemon_;
};

class TlsListenerTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = new testing_support::TempDir();
        certificate_ =
            new testing_support::TestCertificate(testing_support::MakeTestCertificate(folder_->path()));
        stranger_ = new testing_support::TestCertificate(
            testing_support::MakeTestCertificate(folder_->path(), "stranger"));
    }
    static void TearDownTestSuite() {
        delete stranger_;
        delete certificate_;
        delete folder_;
    }

    static http::RequestHandler Answering(std::string body) {
        return [body](http::Request request) {
            return http::Response{
                200, {"Content-type: text/plain"}, request.method + " " + request.target + " " + body, {}};
        };
    }
    static http::RequestLimits Limits(int timeout_ms, int per_client = 32) {
        http::RequestLimits limits;
        limits.RequestTimeout = timeout_ms;
        limits.MaxConnectionsPerClient = per_client;
        return limits;
    }

    static testing_support::TempDir* folder_;
    static testing_support::TestCertificate* certificate_;
    static testing_support::TestCertificate* stranger_;
};

testing_support::TempDir* TlsListenerTest::folder_ = nullptr;
testing_support::TestCertificate* TlsListenerTest::certificate_ = nullptr;
testing_support::TestCertificate* TlsListenerTest::stranger_ = nullptr;

TEST_F(TlsListenerTest, ServesThePageToAClientThatChecksTheCertificate) {
    TlsListener server(*certificate_, {}, Answering("hello"));
    TlsClient client(server.port());
    ASSERT_TRUE(client.Handshake(certificate_->certificate_pem)) << client.failure();
    EXPECT_EQ(client.protocol(), "TLSv1.3");
    ASSERT_TRUE(client.Send("GET /a?b=1 HTTP/1.0\r\n\r\n"));
    const auto reply = testing_support::ParseReply(client.ReadAll());
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.body, "GET /a?b=1 hello");

    // The client really checks: a certificate it was not given fails.
    TlsClient doubter(server.port());
    EXPECT_FALSE(doubter.Handshake(stranger_->certificate_pem));
}

TEST_F(TlsListenerTest, ALargeBodyArrivesWhole) {
    const std::string body(300000, 'x');
    TlsListener server(*certificate_, {}, Answering(body));
    const auto reply = testing_support::ParseReply(
        testing_support::TlsExchange(server.port(), certificate_->certificate_pem, "GET / HTTP/1.0\r\n\r\n"));
    EXPECT_EQ(reply.body, "GET / " + body);
}

// A refused login's answer waits without its worker, which takes the TLS state with it: the
// answer must still arrive as TLS records, not as plain text on the bare socket.
TEST_F(TlsListenerTest, AHeldBackAnswerArrivesOverTlsAndEndsWithCloseNotify) {
    TlsListener server(*certificate_, {}, [](http::Request) {
        http::Response refused{401, {"Content-type: text/html"}, "refused", "Mailbox http tools"};
        refused.delay_ms = 300;
        return refused;
    });
    TlsClient client(server.port());
    ASSERT_TRUE(client.Handshake(certificate_->certificate_pem)) << client.failure();
    ASSERT_TRUE(client.Send("GET / HTTP/1.0\r\nAuthorization: Basic YTpi\r\n\r\n"));
    const auto reply = testing_support::ParseReply(client.ReadAll());
    EXPECT_EQ(reply.status, 401);
    EXPECT_EQ(reply.body, "refused");
    EXPECT_TRUE(client.ReceivedCloseNotify());
}

TEST_F(TlsListenerTest, OffersTls12ButNothingOlder) {
    TlsListener server(*certificate_, {}, Answering("hello"));
    TlsClient twelve(server.port());
    EXPECT_TRUE(twelve.Handshake(certificate_->certificate_pem, TLS1_2_VERSION)) << twelve.failure();
    EXPECT_EQ(twelve.protocol(), "TLSv1.2");
    TlsClient eleven(server.port());
    EXPECT_FALSE(eleven.Handshake(certificate_->certificate_pem, TLS1_1_VERSION));
}

// Each fault ends its connection within the request's time-out without reaching the handler,
// and the listener serves the next client as before.
TEST_F(TlsListenerTest, AFaultyClientCostsOnlyItsConnection) {
    struct Case {
        const char* name;
        std::function<void(TlsClient&)> act;
    };
    const Case cases[] = {
        {"plain HTTP to the TLS port", [](TlsClient& c) { c.SendRaw("GET / HTTP/1.0\r\n\r\n"); }},
        {"bytes that are no TLS", [](TlsClient& c) { c.SendRaw(std::string(600, '\x16')); }},
        {"a stall mid-handshake",
         [](TlsClient& c) { c.SendRaw("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03"); }},
        {"a stall before any byte", [](TlsClient&) {}},
        {"a handshake with a certificate the client refuses",
         [&](TlsClient& c) { c.Handshake(stranger_->certificate_pem); }},
        {"a truncated record",
         [&](TlsClient& c) {
             ASSERT_TRUE(c.Handshake(certificate_->certificate_pem));
             const std::string record = c.Seal("GET / HTTP/1.0\r\n\r\n");
             c.SendRaw(record.substr(0, record.size() / 2));
         }},
        {"a truncated record, then the end",
         [&](TlsClient& c) {
             ASSERT_TRUE(c.Handshake(certificate_->certificate_pem));
             const std::string record = c.Seal("GET / HTTP/1.0\r\n\r\n");
             c.SendRaw(record.substr(0, record.size() - 1));
             c.ShutdownSend();
         }},
    };
    std::atomic<int> served{0};
    TlsListener server(*certificate_, Limits(1000), [&](http::Request) {
        ++served;
        return http::Response{200, {}, "ok", {}};
    });
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TlsClient client(server.port());
        c.act(client);
        const auto started = std::chrono::steady_clock::now();
        // Served while the faulty connection is still open.
        EXPECT_EQ(testing_support::ParseReply(testing_support::TlsExchange(server.port(),
                                                                           certificate_->certificate_pem,
                                                                           "GET / HTTP/1.0\r\n\r\n"))
                      .body,
                  "ok");
        EXPECT_EQ(served.exchange(0), 1);
        EXPECT_TRUE(client.ClosedWithin(5000));
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(2500));
        EXPECT_EQ(served.load(), 0);
    }
}

// A session the server gave is resumed on the next connection, by its ticket, in both versions.
TEST_F(TlsListenerTest, ResumesTheSessionsItGave) {
    TlsListener server(*certificate_, Limits(5000), Answering("hello"));
    for (const int version : {TLS1_2_VERSION, TLS1_3_VERSION}) {
        SCOPED_TRACE(version);
        std::string session;
        {
            TlsClient first(server.port());
            ASSERT_TRUE(first.Handshake(certificate_->certificate_pem, version)) << first.failure();
            ASSERT_TRUE(first.Send("GET / HTTP/1.0\r\n\r\n"));
            EXPECT_NE(first.ReadAll().find("hello"), std::string::npos);
            EXPECT_FALSE(first.Resumed());
            session = first.Session();
        }
        ASSERT_FALSE(session.empty());
        for (int i = 0; i < 2; ++i) {
            TlsClient again(server.port());
            ASSERT_TRUE(again.Resume(certificate_->certificate_pem, session, version)) << again.failure();
            EXPECT_TRUE(again.Resumed());
            ASSERT_TRUE(again.Send("GET / HTTP/1.0\r\n\r\n"));
            EXPECT_NE(again.ReadAll().find("hello"), std::string::npos);
            // A TLS 1.3 session is used up once resumed: the server sends a new ticket each time.
            const std::string next = again.Session();
            if (version == TLS1_3_VERSION) {
                EXPECT_NE(next, session);
            }
            if (!next.empty()) session = next;
        }
    }
    // Another server (another key) knows nothing of those sessions: a full handshake, and it works.
    std::string session;
    {
        TlsClient first(server.port());
        ASSERT_TRUE(first.Handshake(certificate_->certificate_pem));
        ASSERT_TRUE(first.Send("GET / HTTP/1.0\r\n\r\n"));
        first.ReadAll();
        session = first.Session();
    }
    TlsListener other(*certificate_, Limits(5000), Answering("other"));
    TlsClient stranger(other.port());
    ASSERT_TRUE(stranger.Resume(certificate_->certificate_pem, session)) << stranger.failure();
    EXPECT_FALSE(stranger.Resumed());
    ASSERT_TRUE(stranger.Send("GET / HTTP/1.0\r\n\r\n"));
    EXPECT_NE(stranger.ReadAll().find("other"), std::string::npos);
}

TEST_F(TlsListenerTest, StalledHandshakesCountAgainstTheClientsConnections) {
    TlsListener server(*certificate_, Limits(1500, 2), Answering("hello"));
    TlsClient first(server.port());
    TlsClient second(server.port());
    for (int i = 0; i < 200 && server.open() < 2; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // A third from the same address is closed at once, long before the two time out.
    TlsClient third(server.port());
    EXPECT_TRUE(third.ClosedWithin(500));
    EXPECT_TRUE(first.ClosedWithin(5000));
    EXPECT_TRUE(second.ClosedWithin(5000));
    for (int i = 0; i < 200 && server.open() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_NE(
        testing_support::TlsExchange(server.port(), certificate_->certificate_pem, "GET / HTTP/1.0\r\n\r\n"),
        "");
}

TEST(TlsServerContext, NamesWhatIsWrongWithTheCertificateOrKey) {
    testing_support::TempDir folder;
    const auto one = testing_support::MakeTestCertificate(folder.path(), "one");
    const auto two = testing_support::MakeTestCertificate(folder.path(), "two");
    struct Case {
        platform::TlsSettings settings;
        const char* error;
    };
    const Case cases[] = {
        {{"", "", ""}, "HTTPS needs TLSCertificate and TLSKey"},
        {{"not a certificate", one.key_pem, ""}, "TLSCertificate holds no usable certificate"},
        {{one.certificate_pem, "not a key", ""}, "TLSKey holds no usable private key"},
        {{one.certificate_pem, two.key_pem, ""}, "TLSKey is not the key of the certificate"},
    };
    for (const auto& c : cases) {
        const auto made = platform::MakeTlsServerContext(c.settings);
        ASSERT_FALSE(made.ok());
        EXPECT_TRUE(made.Error().text.starts_with(c.error)) << made.Error().text;
    }
    EXPECT_TRUE(platform::MakeTlsServerContext({one.certificate_pem, one.key_pem, {}}).ok());
}

}  // namespace
