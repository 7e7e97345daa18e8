// The POSIX side of named pipes: where the sockets live, which folders are trusted, and what a
// name that nobody serves reads as.
#include "platform/pipes.h"

#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "open_descriptors.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using platform::ErrorKind;
using platform::PipeConnection;
using testing_support::TempDir;

// Sets or clears an environment variable for one test and puts the old value back after it.
class ScopedVariable {
public:
    ScopedVariable(const char* name, std::optional<std::string> value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        if (value) {
            setenv(name, value->c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedVariable() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            unsetenv(name_);
        }
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// The folder of the pipes chosen for one test.
struct PipeFolders {
    ScopedVariable chosen;
    ScopedVariable runtime;
    PipeFolders(std::optional<std::string> pipe_dir, std::optional<std::string> runtime_dir)
        : chosen("CORVANE_PIPE_DIR", std::move(pipe_dir)),
          runtime("XDG_RUNTIME_DIR", std::move(runtime_dir)) {}
};

std::string Read(PipeConnection& connection) {
    platform::Result<std::string> message = connection.ReadMessage();
    EXPECT_TRUE(message.ok()) << "error " << (message.ok() ? 0 : message.Error().code);
    return std::move(message).ValueOr({});
}

// What the calls that must succeed give; a failure fails the test.
template <typename T>
T Must(platform::Result<T> result) {
    EXPECT_TRUE(result.ok()) << (result.ok() ? "" : platform::Describe(result.Error()));
    return std::move(result).ValueOr(nullptr);
}

// The kind of a call's failure; kOther for a call that did not fail.
template <typename T>
ErrorKind FailureOf(const platform::Result<T>& result) {
    return result.ok() ? ErrorKind::kOther : result.Error().kind;
}

// A socket file whose server ended without removing it.
void LeaveStaleSocket(const fs::path& path) {
    const int fd = socket(AF_UNIX, SOCK_SEQPACKET, 0);
    ASSERT_GE(fd, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.string().copy(address.sun_path, sizeof address.sun_path - 1);
    ASSERT_EQ(bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    close(fd);
}

TEST(PosixPipes, TheChosenFolderHoldsTheSocketWhileTheServerLives) {
    const TempDir temp;
    const fs::path folder = temp.path() / "pipes";  // made by the server
    const PipeFolders folders(folder.string(), std::nullopt);
    const std::string name = "demo.corvane.test.corvane.commandPipe";
    EXPECT_EQ(platform::PipePath(name), (folder / name).string());

    auto server = Must(platform::ListenOnPipe(name));
    ASSERT_TRUE(server);
    EXPECT_TRUE(fs::is_socket(folder / name));
    const auto client = Must(platform::OpenPipe(name));
    auto served = Must(server->Accept());
    ASSERT_TRUE(client && served);

    ASSERT_TRUE(client->Write("17|504").ok());
    EXPECT_EQ(Read(*served), "17|504");
    // Longer than the first buffer, then one that must not carry any of it.
    const std::string long_reply = "17|0|" + std::string(4995, 'x');
    ASSERT_TRUE(served->Write(long_reply).ok());
    ASSERT_TRUE(served->Write("18|0|ok").ok());
    EXPECT_EQ(Read(*client), long_reply);
    EXPECT_EQ(Read(*client), "18|0|ok");

    served.reset();
    server.reset();
    EXPECT_EQ(FailureOf(client->ReadMessage()), ErrorKind::kPeerClosed);
    EXPECT_FALSE(fs::exists(fs::symlink_status(folder / name))) << "the server removes its socket";
    EXPECT_EQ(FailureOf(platform::OpenPipe(name)), ErrorKind::kNotFound);
}

TEST(PosixPipes, TheDefaultFolderIsTheUsersRuntimeFolderElseOneInTmp) {
    const TempDir temp;
    const std::string tmp_folder = "/tmp/corvane-" + std::to_string(geteuid());
    const struct {
        const char* what;
        std::optional<std::string> runtime_dir;
        std::string folder;
    } cases[] = {
        {"with a runtime folder", temp.str(), temp.str() + "/corvane"},
        {"without one", std::nullopt, tmp_folder},
        {"with an empty one", std::string(), tmp_folder},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const PipeFolders folders(std::nullopt, c.runtime_dir);
        const std::string name = "corvane-test-" + std::to_string(getpid());
        EXPECT_EQ(platform::PipePath(name), c.folder + "/" + name);
        const auto server = Must(platform::ListenOnPipe(name));
        ASSERT_TRUE(server);
        struct stat info {};
        ASSERT_EQ(stat(c.folder.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0700u);
        EXPECT_TRUE(platform::OpenPipe(name).ok());
    }
}

TEST(PosixPipes, ADefaultFolderThatIsNotOursAloneIsRefused) {
    const struct {
        const char* what;
        void (*make)(const fs::path& folder);
    } cases[] = {
        {"open to others",
         [](const fs::path& folder) {
             fs::create_directory(folder);
             fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
         }},
        {"a link to a folder",
         [](const fs::path& folder) {
             fs::create_directory(folder.string() + "-target");
             fs::permissions(folder.string() + "-target", fs::perms::owner_all);
             fs::create_directory_symlink(folder.string() + "-target", folder);
         }},
        {"a file", [](const fs::path& folder) { std::fclose(std::fopen(folder.c_str(), "w")); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir temp;
        c.make(temp.path() / "corvane");
        const PipeFolders folders(std::nullopt, temp.str());
        EXPECT_EQ(FailureOf(platform::ListenOnPipe("refused")), ErrorKind::kAccessDenied);
        EXPECT_EQ(FailureOf(platform::OpenPipe("refused")), ErrorKind::kAccessDenied);
    }
}

TEST(PosixPipes, ANameThatNobodyServesIsNotFound) {
    const struct {
        const char* what;
        bool make_folder;
        bool stale_socket;
    } cases[] = {
        {"no folder", false, false},
        {"no socket", true, false},
        {"a socket left behind", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const TempDir temp;
        const fs::path folder = temp.path() / "pipes";
        if (c.make_folder) fs::create_directory(folder);
        if (c.stale_socket) {
            ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(folder / "gone"));
        }
        const PipeFolders folders(folder.string(), std::nullopt);
        EXPECT_EQ(FailureOf(platform::OpenPipe("gone")), ErrorKind::kNotFound);
    }
}

TEST(PosixPipes, AServerTakesOverALeftSocketButNotALiveOneNorAnotherFile) {
    const TempDir temp;
    const PipeFolders folders(temp.str(), std::nullopt);
    ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(temp.path() / "cmd"));
    const auto first = Must(platform::ListenOnPipe("cmd"));
    ASSERT_TRUE(first);
    const auto client = platform::OpenPipe("cmd");
    EXPECT_TRUE(client.ok());

    EXPECT_EQ(FailureOf(platform::ListenOnPipe("cmd")), ErrorKind::kAccessDenied);
    EXPECT_TRUE(platform::OpenPipe("cmd").ok()) << "the first server still has its name";

    temp.Write("notes", "not a socket");
    EXPECT_EQ(FailureOf(platform::ListenOnPipe("notes")), ErrorKind::kAccessDenied);
    EXPECT_EQ(testing_support::ReadWholeFile(temp.path() / "notes"), "not a socket");
}

TEST(PosixPipes, EachCallClosesWhatItOpens) {
    const TempDir temp;
    const PipeFolders folders(temp.str(), std::nullopt);
    const auto live = Must(platform::ListenOnPipe("live"));
    ASSERT_TRUE(live);
    ASSERT_NO_FATAL_FAILURE(LeaveStaleSocket(temp.path() / "left"));
    testing_platform::ExpectEachClosesWhatItOpens({
        {"a connection served and ended",
         [] {
             const auto server = Must(platform::ListenOnPipe("served"));
             ASSERT_TRUE(server);
             const auto client = Must(platform::OpenPipe("served"));
             const auto served = Must(server->Accept());
             ASSERT_TRUE(client && served);
             EXPECT_TRUE(client->Write("17|504").ok());
             EXPECT_EQ(Read(*served), "17|504");
         }},
        {"a name that nobody serves",
         [] { EXPECT_EQ(FailureOf(platform::OpenPipe("nobody")), ErrorKind::kNotFound); }},
        {"a server over a socket left behind", [] { EXPECT_TRUE(platform::ListenOnPipe("left").ok()); }},
        {"a second server of a live name",
         [] { EXPECT_EQ(FailureOf(platform::ListenOnPipe("live")), ErrorKind::kAccessDenied); }},
    });
}

}  // namespace
#endif
