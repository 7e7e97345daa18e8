#include "http/block_socket.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "support/http_client.h"

namespace {

using testing_support::RawConnection;

// A connected pair over loopback: our socket on the accepting side, a raw client on the other.
class SocketPair : public ::testing::Test {
protected:
    void SetUp() override {
        listener_.Bind("127.0.0.1", "0");
        ASSERT_EQ(listener_.LastError, 0);
        listener_.Listen();
        ASSERT_EQ(listener_.LastError, 0);
        Reconnect();
    }

    // A fresh connection on the same listener.
    void Reconnect() {
        server_.Release();
        ASSERT_TRUE(client_.Connect(listener_.GetLocalSinPort()));
        ASSERT_TRUE(listener_.CanRead(5000));
        server_.Attach(listener_.Accept());
        ASSERT_EQ(listener_.LastError, 0);
    }

    http::TTCPBlockSocket listener_;
    http::TBlockSocket server_;
    RawConnection client_;
};

void Pause() {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

TEST_F(SocketPair, LineSplitOverPacketsComesWholeAndTheRestStaysForTheNextRead) {
    client_.Send("GET /in");
    Pause();
    client_.Send("dex.html HTTP/1.0\r");
    Pause();
    client_.Send("\nHost: x\r\n");
    EXPECT_EQ(server_.RecvString(5000), "GET /index.html HTTP/1.0");
    EXPECT_EQ(server_.LastError, 0);
    EXPECT_EQ(server_.RecvString(5000), "Host: x");
}

TEST_F(SocketPair, EveryWayOfSplittingTheBytesGivesTheSameLines) {
    const std::string bytes = "A b\r\nC: d\r\n\r\nbody";
    for (std::size_t split = 1; split < bytes.size(); ++split) {
        SCOPED_TRACE(split);
        Reconnect();
        client_.Send(bytes.substr(0, split));
        Pause();
        client_.Send(bytes.substr(split));
        EXPECT_EQ(server_.RecvString(5000), "A b");
        EXPECT_EQ(server_.RecvString(5000), "C: d");
        EXPECT_EQ(server_.RecvString(5000), "");
        char body[4];
        EXPECT_EQ(server_.RecvBufferEx(body, 4, 5000), 4u);
        EXPECT_EQ(std::string(body, 4), "body");
    }
}

TEST_F(SocketPair, OnlyCrLfEndsALine) {
    client_.Send("one\ntwo\rthree\n\r\r\nnext\r\n");
    EXPECT_EQ(server_.RecvString(5000), "one\ntwo\rthree\n\r");
    EXPECT_EQ(server_.RecvString(5000), "next");
}

TEST_F(SocketPair, PeerClosingWhileALineIsAwaitedGives10054AndAnEmptyLine) {
    client_.Send("partial");
    client_.Close();
    EXPECT_EQ(server_.RecvString(5000), "");
    EXPECT_EQ(server_.LastError, 10054);
}

TEST_F(SocketPair, SilenceBeyondTheTimeoutGives10060AndKeepsWhatArrived) {
    client_.Send("par");
    EXPECT_EQ(server_.RecvString(100), "");
    EXPECT_EQ(server_.LastError, 10060);
    client_.Send("tial\r\n");
    EXPECT_EQ(server_.RecvString(5000), "partial");
}

TEST_F(SocketPair, ShortBodyDeliversWhatArrivedWith10060) {
    client_.Send("12345");
    char body[10];
    EXPECT_EQ(server_.RecvBufferEx(body, 10, 150), 5u);
    EXPECT_EQ(server_.LastError, 10060);
    EXPECT_EQ(std::string(body, 5), "12345");
}

TEST_F(SocketPair, BytesBeyondTheRequestedLengthStayBuffered) {
    client_.Send("1234567890");
    std::string first;
    EXPECT_EQ(server_.RecvAppend(first, 4, 5000), 4u);
    EXPECT_EQ(first, "1234");
    std::string rest;
    EXPECT_EQ(server_.RecvAppend(rest, 6, 5000), 6u);
    EXPECT_EQ(rest, "567890");
    char nothing[1];
    EXPECT_EQ(server_.RecvBufferEx(nothing, 0, 5000), 0u);
}

TEST_F(SocketPair, InterPacketTimeoutBoundsEachWaitButAWholeReadTimeoutBoundsTheRead) {
    // Bytes keep coming every 60 ms: with a per-wait time-out of 200 ms the line completes ...
    std::thread trickle([this] {
        for (int i = 0; i < 6; ++i) {
            Pause();
            Pause();
            Pause();
            client_.Send("x");
        }
        client_.Send("\r\n");
    });
    EXPECT_EQ(server_.RecvString(200), "xxxxxx");
    trickle.join();

    // ... but bounded as a whole, the same trickle runs out of time.
    server_.InterPacketTimeout = false;
    std::thread trickle_again([this] {
        for (int i = 0; i < 6; ++i) {
            Pause();
            Pause();
            Pause();
            client_.Send("y");
        }
    });
    EXPECT_EQ(server_.RecvString(200), "");
    EXPECT_EQ(server_.LastError, 10060);
    trickle_again.join();
}

TEST_F(SocketPair, LineLongerThanTheLimitGives10055) {
    server_.MaxLineLength = 8;
    client_.Send("123456789");
    EXPECT_EQ(server_.RecvString(5000), "");
    EXPECT_EQ(server_.LastError, 10055);
}

TEST_F(SocketPair, LimitAppliesToTheLineNotToWhatFollowsIt) {
    server_.MaxLineLength = 8;
    client_.Send("short\r\n" + std::string(100, 'b'));
    Pause();
    EXPECT_EQ(server_.RecvString(5000), "short");
    EXPECT_EQ(server_.LastError, 0);
}

TEST_F(SocketPair, SendsLargeBuffersInChunks) {
    server_.SendMaxChunk = 1000;
    const std::string data(300000, 'z');
    std::thread reader([this, &data] { EXPECT_EQ(client_.ReadAll(5000).size(), data.size()); });
    EXPECT_EQ(server_.SendString(data), data.size());
    EXPECT_EQ(server_.LastError, 0);
    server_.Release();
    reader.join();
}

TEST_F(SocketPair, AttachReadsBothAddresses) {
    EXPECT_EQ(server_.GetRemoteSinIP(), "127.0.0.1");
    EXPECT_GT(server_.GetRemoteSinPort(), 0);
    EXPECT_EQ(server_.GetLocalSinPort(), listener_.GetLocalSinPort());
}

TEST(BlockSocket, BindingAnAddressInUseFails) {
    http::TTCPBlockSocket first;
    first.Bind("127.0.0.1", "0");
    first.Listen();
    ASSERT_EQ(first.LastError, 0);
    http::TTCPBlockSocket second;
    second.Bind("127.0.0.1", std::to_string(first.GetLocalSinPort()));
    if (second.LastError == 0) second.Listen();
    EXPECT_NE(second.LastError, 0);
}

// LastError is the layer's one code for a kind of failure, the same on every system; the system's
// own number and words stay with the failure behind it.
TEST(BlockSocket, LastErrorIsTheSameCodeOnEverySystemAndTheFailureKeepsTheSystemsOwn) {
    http::TTCPBlockSocket first;
    first.Bind("127.0.0.1", "0");
    first.Listen();
    ASSERT_EQ(first.LastError, 0);
    http::TTCPBlockSocket second;
    second.Bind("127.0.0.1", std::to_string(first.GetLocalSinPort()));
    if (second.LastError == 0) second.Listen();
    EXPECT_EQ(second.LastError, 10048);
    EXPECT_EQ(second.LastFailure().kind, platform::ErrorKind::kAddressInUse);
    EXPECT_EQ(std::to_string(second.LastFailure().code),
              testing_support::AddressInUseCode(testing_support::kWindowsProgram));
    EXPECT_EQ(platform::ReasonAfterColon(second.LastFailure()), "address already in use");
}

}  // namespace
