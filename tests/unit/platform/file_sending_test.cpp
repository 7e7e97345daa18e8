// A file sent straight from a FileReader to a real loopback connection.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>

#include "loopback_pair.h"
#include "platform/files.h"
#include "support/temp_dir.h"

namespace {

using platform_testing::LoopbackPair;
using platform_testing::Must;

// Larger than any piece the system's call or our own loop sends at once, not a multiple of one,
// and with no two pieces alike.
std::string FileContents() {
    std::string contents(5 * 262144 + 1234, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>((i * 7 + i / 65536) % 251);
    return contents;
}

// Everything the peer sends until it closes its side.
std::string ReceiveToTheClose(const platform::Socket& socket) {
    std::string received;
    std::string buffer(65536, '\0');
    for (;;) {
        const platform::Result<bool> ready = socket.WaitReadable(10000);
        EXPECT_TRUE(ready.ok());
        if (!ready.ok() || !ready.Value()) {
            ADD_FAILURE() << "the sender neither sent nor closed";
            return received;
        }
        const platform::Result<std::size_t> got = socket.ReceiveWaiting(buffer.data(), buffer.size());
        if (!got.ok()) return received;
        received.append(buffer.data(), got.Value());
    }
}

std::unique_ptr<platform::FileReader> OpenReader(const platform::Files& files, const std::string& path) {
    platform::Result<std::unique_ptr<platform::FileReader>> reader = files.OpenFileReader(path);
    EXPECT_TRUE(reader.ok());
    return std::move(reader).ValueOr(nullptr);
}

TEST(FileSending, SendsTheHeadAndWhatIsAskedOfTheFileAndStopsAtItsEnd) {
    const std::string contents = FileContents();
    testing_support::TempDir dir;
    const platform::Files files;
    struct Case {
        const char* name;
        std::size_t file_size;
        std::size_t read_first;  // bytes taken with Read before the send
        std::uint64_t length;
        std::string head;
        std::uint64_t expected;
    };
    const std::size_t whole = contents.size();
    const Case cases[] = {
        {"whole file", whole, 0, whole, "HTTP/1.0 200\r\n\r\n", whole},
        {"the file ends before the length asked", whole, 0, whole + 70000, "head\r\n", whole},
        {"only what was asked of a longer file", whole, 0, 300001, "head\r\n", 300001},
        {"after what was read before", whole, 1000, 70000, "", 70000},
        {"a head alone", whole, 0, 0, "head only", 0},
        {"a small file", 1000, 0, 1000, "head\r\n", 1000},
        {"a small file that ends before the length asked", 1000, 0, 5000, "head\r\n", 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("file.bin", contents.substr(0, c.file_size)).string();
        LoopbackPair pair;
        ASSERT_NO_FATAL_FAILURE(pair.Open());
        auto reader = OpenReader(files, path);
        ASSERT_TRUE(reader);
        std::string first(c.read_first, '\0');
        ASSERT_EQ(Must(reader->Read(first.data(), first.size())), first.size());
        platform::Result<std::uint64_t> result = std::uint64_t{0};
        std::thread sender([&] {
            result = reader->SendTo(pair.server, c.head, c.length, 10000);
            EXPECT_TRUE(pair.server.ShutdownSend().ok());
        });
        const std::string received = ReceiveToTheClose(pair.client);
        sender.join();
        ASSERT_TRUE(result.ok()) << platform::Describe(result.Error());
        EXPECT_EQ(result.Value(), c.expected);
        EXPECT_EQ(received.size(), c.head.size() + c.expected);
        EXPECT_TRUE(received == c.head + contents.substr(c.read_first, c.expected));
        // Reading goes on after what was sent.
        char next = 0;
        if (c.read_first + c.expected < c.file_size) {
            ASSERT_EQ(Must(reader->Read(&next, 1)), 1u);
            EXPECT_EQ(next, contents[c.read_first + c.expected]);
        }
    }
}

TEST(FileSending, APeerThatWentAwayIsAnErrorNotTheEndOfTheProgram) {
    const std::string contents = FileContents();
    testing_support::TempDir dir;
    const std::string path = dir.Write("file.bin", contents).string();
    const platform::Files files;
    LoopbackPair pair;
    ASSERT_NO_FATAL_FAILURE(pair.Open());
    // Closing with data unread resets the connection, so the sender's writes fail at once.
    ASSERT_TRUE(pair.client.SetLinger(true, 0).ok());
    pair.client.Close();
    // The reset is known once it arrived; every send after it fails, and on POSIX the ones after
    // the first would raise SIGPIPE.
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        auto reader = OpenReader(files, path);
        ASSERT_TRUE(reader);
        EXPECT_FALSE(reader->SendTo(pair.server, "", contents.size(), 10000).ok());
    }
}

}  // namespace
