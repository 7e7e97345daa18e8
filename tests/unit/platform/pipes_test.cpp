#include "platform/pipes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::ErrorKind;
using platform::PipeConnection;

// A name no other test run uses at the same time.
std::string UniqueName() {
    static std::atomic<unsigned> counter{0};
    std::random_device entropy;
    return "corvane-test-" + std::to_string(entropy()) + "-" + std::to_string(counter.fetch_add(1));
}

// A server with one client connected to it, both ends in this process.
struct PipePair {
    std::string name = UniqueName();
    std::unique_ptr<platform::PipeServer> server;
    std::unique_ptr<PipeConnection> client;
    std::unique_ptr<PipeConnection> served;  // the server's end of the client's connection

    void Open() {
        auto listening = platform::ListenOnPipe(name);
        ASSERT_TRUE(listening.ok()) << platform::Describe(listening.Error());
        server = std::move(listening).Value();
        // The server waits for clients from the start, so the client need not wait for Accept.
        auto opened = platform::OpenPipe(name);
        ASSERT_TRUE(opened.ok()) << platform::Describe(opened.Error());
        client = std::move(opened).Value();
        auto accepted = server->Accept();
        ASSERT_TRUE(accepted.ok()) << platform::Describe(accepted.Error());
        served = std::move(accepted).Value();
        ASSERT_TRUE(client && served);
    }
};

// The next message; a failure fails the test.
std::string Read(PipeConnection& connection) {
    platform::Result<std::string> message = connection.ReadMessage();
    EXPECT_TRUE(message.ok()) << "error " << (message.ok() ? 0 : message.Error().code);
    return std::move(message).ValueOr({});
}

#ifdef _WIN32
TEST(PipesPath, IsThePipeOfTheLocalMachine) {
    EXPECT_EQ(platform::PipePath("CorvaneCmd"), "\\\\.\\pipe\\CorvaneCmd");
}
#endif

TEST(PipesOpen, AMissingPipeIsNotFound) {
    EXPECT_TRUE(platform::OpenPipe(UniqueName()).Failed(ErrorKind::kNotFound));
}

TEST(PipesMessages, EachArrivesWholeBothWaysAndTheBufferGrowsAsNeeded) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    const auto text = [](std::size_t size, char seed) {
        std::string s(size, '\0');
        for (std::size_t i = 0; i < size; ++i)
            s[i] = static_cast<char>('a' + (seed + i) % 26);
        return s;
    };
    // In this order: each long one is longer than the buffer the one before left.
    const struct {
        const char* what;
        std::string sent;
        std::string received;
    } cases[] = {
        {"a request", "17|504", "17|504"},
        {"as long as the first buffer", text(1024, 'a'), text(1024, 'a')},
        {"one byte longer", text(1025, 'b'), text(1025, 'b')},
        {"several buffers long", text(3000, 'c'), text(3000, 'c')},
        {"longer still", text(20000, 'd'), text(20000, 'd')},
        {"short after long", "1|0|ok", "1|0|ok"},
        {"cut at a NUL", std::string("1|0|ab\0cd", 9), "1|0|ab"},
        {"long after long", text(19999, 'e'), text(19999, 'e')},
    };
    for (const bool to_server : {true, false}) {
        SCOPED_TRACE(to_server ? "client to server" : "server to client");
        PipeConnection& writer = to_server ? *pair.client : *pair.served;
        PipeConnection& reader = to_server ? *pair.served : *pair.client;
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(writer.Write(c.sent).ok());
            const std::string received = Read(reader);
            EXPECT_EQ(received.size(), c.received.size());
            EXPECT_TRUE(received == c.received) << "the message differs";
        }
    }
}

// A client that writes again before the server has read (as the command pipe client does with its
// first request and the next) is still read request by request.
TEST(PipesMessages, TwoRequestsWrittenInARowAreReadAsTwo) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    ASSERT_TRUE(pair.client->Write("104").ok());
    ASSERT_TRUE(pair.client->Write("7|501|I").ok());
    EXPECT_EQ(Read(*pair.served), "104");
    EXPECT_EQ(Read(*pair.served), "7|501|I");
}

// Messages that wait together at one read, as the replies to two requests do when the client
// comes to read late: each is read alone, whether it filled the buffer exactly, overran it or was
// short.
TEST(PipesMessages, MessagesWaitingAtOneReadAreReadOneByOne) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    const std::vector<std::string> waiting = {"1|0|first", std::string(1024, 'x'), "2|0|after a full buffer",
                                              std::string(3000, 'y'), "3|0|last"};
    for (const bool to_server : {true, false}) {
        SCOPED_TRACE(to_server ? "client to server" : "server to client");
        PipeConnection& writer = to_server ? *pair.client : *pair.served;
        PipeConnection& reader = to_server ? *pair.served : *pair.client;
        for (const auto& message : waiting)
            ASSERT_TRUE(writer.Write(message).ok());
        for (const auto& message : waiting) {
            // Messages run together would leave a later read waiting for ever.
            auto reading = std::async(std::launch::async, [&reader] { return Read(reader); });
            if (reading.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
                reader.Stop();
                ADD_FAILURE() << "no message came for " << message.substr(0, 40);
                return;
            }
            const std::string received = reading.get();
            EXPECT_EQ(received.size(), message.size());
            EXPECT_TRUE(received == message) << "the message differs: " << received.substr(0, 40);
        }
    }
}

TEST(PipesMessages, AWriteFromAnotherThreadGoesOutWhileAReadWaits) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    auto reply = std::async(std::launch::async, [&] { return Read(*pair.client); });
    // Give the read time to start waiting: the write must not wait for it.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ASSERT_TRUE(pair.client->Write("5|104").ok());
    EXPECT_EQ(Read(*pair.served), "5|104");
    ASSERT_TRUE(pair.served->Write("5|0|1234").ok());
    ASSERT_EQ(reply.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_EQ(reply.get(), "5|0|1234");
}

TEST(PipesStop, EndsAWaitingReadAndEveryLaterOne) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    auto waiting = std::async(std::launch::async, [&] { return pair.client->ReadMessage(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(waiting.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "nothing was sent";
    pair.client->Stop();
    ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(waiting.get().Failed(ErrorKind::kStopped));

    // Even with a message waiting, a stopped connection reads no more.
    ASSERT_TRUE(pair.served->Write("late").ok());
    EXPECT_TRUE(pair.client->ReadMessage().Failed(ErrorKind::kStopped));
}

// What a read that brings no message reports; the layer above tells a lost connection from a
// fault by the kind.
void ExpectClosed(const platform::Result<std::string>& result) {
    ASSERT_FALSE(result.ok()) << "a message came: " << result.Value();
    EXPECT_EQ(result.Error().kind, ErrorKind::kPeerClosed) << result.Error().code;
}

TEST(PipesClose, TheOtherSideReadsWhatWasSentThenClosed) {
    for (const bool close_server : {true, false}) {
        SCOPED_TRACE(close_server ? "the server's end goes" : "the client goes");
        const auto ends = [&](PipePair& pair) {
            return std::pair<std::unique_ptr<PipeConnection>&, PipeConnection&>(
                close_server ? pair.served : pair.client, close_server ? *pair.client : *pair.served);
        };
        {
            SCOPED_TRACE("while a read waits");
            PipePair pair;
            ASSERT_NO_FATAL_FAILURE(pair.Open());
            auto [leaving, staying_end] = ends(pair);
            // Clang before 16 cannot capture a structured binding in a lambda.
            PipeConnection& staying = staying_end;
            auto waiting = std::async(std::launch::async, [&staying] { return staying.ReadMessage(); });
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            leaving.reset();
            ASSERT_EQ(waiting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
            ExpectClosed(waiting.get());
        }
        {
            SCOPED_TRACE("after a last message");
            PipePair pair;
            ASSERT_NO_FATAL_FAILURE(pair.Open());
            auto [leaving, staying] = ends(pair);
            ASSERT_TRUE(leaving->Write("bye").ok());
            leaving.reset();
            EXPECT_EQ(Read(staying), "bye");
            for (const char* read : {"the next read", "and the one after"}) {
                SCOPED_TRACE(read);
                ExpectClosed(staying.ReadMessage());
            }
        }
    }
}

TEST(PipesServer, ServesSeveralClientsApartAndStopEndsAWaitingAccept) {
    PipePair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    auto opened = platform::OpenPipe(pair.name);
    ASSERT_TRUE(opened.ok());
    const std::unique_ptr<PipeConnection> second_client = std::move(opened).Value();
    auto accepted = pair.server->Accept();
    ASSERT_TRUE(accepted.ok());
    const std::unique_ptr<PipeConnection> second_served = std::move(accepted).Value();
    ASSERT_TRUE(second_client->Write("second").ok());
    ASSERT_TRUE(pair.client->Write("first").ok());
    EXPECT_EQ(Read(*second_served), "second");
    EXPECT_EQ(Read(*pair.served), "first");

    auto accepting = std::async(std::launch::async, [&] { return pair.server->Accept(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(accepting.wait_for(std::chrono::seconds(0)), std::future_status::timeout) << "no client came";
    pair.server->Stop();
    ASSERT_EQ(accepting.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_TRUE(accepting.get().Failed(ErrorKind::kStopped));
    // The connections accepted before go on.
    ASSERT_TRUE(pair.served->Write("still here").ok());
    EXPECT_EQ(Read(*pair.client), "still here");
}

}  // namespace
