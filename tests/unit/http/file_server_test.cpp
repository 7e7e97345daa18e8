#include "http/file_server.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <system_error>

#include "daemon_fixture.h"
#include "http/request_handler.h"
#include "support/http_client.h"
#include "support/temp_dir.h"
#include "test_pages.h"

namespace {

using testing_support::Exchange;
using testing_support::TempDir;

// A web root "web" beside a sibling "web2" and a file outside both, served through the request handler.
class FileServer : public ::testing::Test {
protected:
    FileServer() {
        dir_.Write("web/index.html", "<html>home</html>");
        dir_.Write("web/up.gif", "GIF89a");
        dir_.Write("web/notes.txt", "plain");
        dir_.Write("web/docs/index.html", "docs");
        dir_.MakeFolder("web/empty");
        dir_.Write("web2/stolen.html", "sibling");
        dir_.Write("secret.txt", "outside");
    }

    std::string Root() const { return (dir_.path() / "web").string(); }

    void Start(std::string root) {
        site_ = std::make_unique<http::RequestSite>(http::RequestSite{files_, std::move(root), false, log_});
        server_ = std::make_unique<http_testing::RunningDaemon>([this](http::Request request) {
            return http::HandleRequest(std::move(request), *site_, pages_);
        });
    }

    testing_support::HttpReply Request(std::string_view line) {
        return Exchange(server_->port(), std::string(line) + " HTTP/1.0\r\n\r\n");
    }

    TempDir dir_;
    platform::Files files_;
    text::LogList log_{1000};
    std::unique_ptr<http::RequestSite> site_;
    const http_testing::TestPages pages_;
    std::unique_ptr<http_testing::RunningDaemon> server_;
};

TEST_F(FileServer, ServesFilesWithTheirTypeAndLogsThem) {
    Start(Root());
    struct Case {
        const char* request;
        const char* body;
        const char* type;
    };
    const Case cases[] = {
        {"GET /", "<html>home</html>", "text/html"},
        {"POST /up.gif", "GIF89a", "image/GIF"},
        {"GET /notes.txt", "plain", "application/octet-stream"},
        {"GET /docs", "docs", "text/html"},
        {"GET /docs/", "docs", "text/html"},
        {"GET /DOCS/INDEX.HTML", "docs", "text/html"},
        {"GET http://example.org:81/up.gif", "GIF89a", "image/GIF"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = Request(c.request);
        EXPECT_EQ(reply.status, 200);
        EXPECT_EQ(reply.body, c.body);
        EXPECT_EQ(reply.Header("Content-type"), c.type);
        EXPECT_EQ(reply.Header("Content-size"), std::to_string(std::string_view(c.body).size()));
    }
    const auto lines = log_.Lines();
    ASSERT_GE(lines.size(), 3u);
    EXPECT_TRUE(lines[0].starts_with("Command GET / received from 127.0.0.1:")) << lines[0];
    EXPECT_EQ(lines[1].substr(0, lines[1].find(" to 127.0.0.1:")),
              "Serving file " + files_.FullPathName(Root() + "/index.html") + " (17 bytes)");
    EXPECT_EQ(lines[2], "  MIME type: text/html");
}

TEST_F(FileServer, HeadGivesTheHeadOfAGetWithoutBody) {
    Start(Root());
    for (const char* target : {"/up.gif", "/missing.gif"}) {
        SCOPED_TRACE(target);
        const auto get = Request(std::string("GET ") + target);
        const auto reply = Request(std::string("HEAD ") + target);
        EXPECT_EQ(reply.status, get.status);
        EXPECT_EQ(reply.body, "");
        // Every line but the date, which may have moved on a second.
        auto without_date = [](std::vector<std::string> headers) {
            std::erase_if(headers, [](const std::string& line) { return line.starts_with("Date: "); });
            return headers;
        };
        EXPECT_EQ(without_date(reply.headers), without_date(get.headers));
    }
    EXPECT_EQ(Request("HEAD /up.gif").Header("Content-Length"), "6");
    EXPECT_EQ(log_.Lines().back(), "Answer to HEAD request sent");
}

// Larger than the piece a worker holds and than any piece the system's zero-copy call is given,
// and not a multiple of one, with no two pieces alike.
std::string LargeContents() {
    std::string contents(5 * 262144 + 1234, '\0');
    for (std::size_t i = 0; i < contents.size(); ++i)
        contents[i] = static_cast<char>((i * 7 + i / 65536) % 251);
    return contents;
}

TEST_F(FileServer, AFileLargerThanAPieceIsServedByteForByte) {
    const std::string contents = LargeContents();
    dir_.Write("web/large.bin", contents);
    Start(Root());
    const auto reply = Request("GET /large.bin");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers[0], "Content-type: application/octet-stream");
    EXPECT_EQ(reply.headers[1], "Content-size: " + std::to_string(contents.size()));
    EXPECT_TRUE(reply.body == contents) << "got " << reply.body.size() << " bytes";

    const auto head = Request("HEAD /large.bin");
    EXPECT_EQ(head.Header("Content-size"), std::to_string(contents.size()));
    EXPECT_EQ(head.body, "");
}

// The size is announced before the first byte goes out; a file cut after that must not make up
// the rest. On Windows the file is open to other readers only, so it cannot be cut while sent.
TEST_F(FileServer, AFileCutWhileItIsSentEndsWithWhatItHad) {
    const std::string contents = LargeContents();
    const auto path = dir_.Write("web/large.bin", contents);
    http::Request request;
    request.method = "GET";
    request.path = "/large.bin";
    const auto response = http::ServeFile(request, "GET", {files_, Root(), log_});
    ASSERT_TRUE(response.source);
    EXPECT_EQ(response.source->size, contents.size());

    std::string piece(65536, '\0');
    ASSERT_EQ(response.source->read(piece.data(), piece.size()), piece.size());
    EXPECT_TRUE(piece == contents.substr(0, piece.size()));
    std::error_code cut;
    std::filesystem::resize_file(path, 1000, cut);
#ifdef _WIN32
    EXPECT_TRUE(cut) << "a writer cut the file while it was sent";
    EXPECT_EQ(response.source->read(piece.data(), piece.size()), piece.size());
    EXPECT_TRUE(piece == contents.substr(piece.size(), piece.size()));
#else
    ASSERT_FALSE(cut) << cut.message();
    EXPECT_EQ(response.source->read(piece.data(), piece.size()), 0u);
#endif
}

// Cut after the size was taken and before the first byte went: the answer still announces the
// size it had, and the connection ends after the bytes that are left, with nothing made up.
TEST_F(FileServer, AFileCutBeforeItIsSentEndsTheConnectionEarly) {
    const std::string contents = LargeContents();
    const auto path = dir_.Write("web/large.bin", contents);
    constexpr std::size_t kLeft = 300001;
    std::error_code cut;
    server_ = std::make_unique<http_testing::RunningDaemon>([&](http::Request request) {
        auto response = http::ServeFile(request, "GET", {files_, Root(), log_});
        std::filesystem::resize_file(path, kLeft, cut);
        return response;
    });
    const auto reply = Request("GET /large.bin");
    EXPECT_EQ(reply.status, 200);
    EXPECT_EQ(reply.headers[1], "Content-size: " + std::to_string(contents.size()));
#ifdef _WIN32
    // The file is open to other readers only, so nobody can cut it while it is sent.
    EXPECT_TRUE(cut) << "a writer cut the file while it was sent";
    EXPECT_TRUE(reply.body == contents) << "got " << reply.body.size() << " bytes";
#else
    ASSERT_FALSE(cut) << cut.message();
    EXPECT_EQ(reply.body.size(), kLeft);
    EXPECT_TRUE(reply.body == contents.substr(0, kLeft));
#endif
}

TEST_F(FileServer, MissingFilesGet404WithThePathEscaped) {
    Start(Root());
    struct Case {
        const char* request;
        const char* path_in_page;
    };
    const Case cases[] = {
        {"GET /nothing.html", "/nothing.html"},
        {"GET /empty", "/empty"},  // a folder without index.html
        {"GET /../nothing.txt", "/../nothing.txt"},
        {"GET /<script>x", "/&lt;script&gt;x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = Request(c.request);
        EXPECT_EQ(reply.status, 404);
        EXPECT_EQ(reply.Header("Content-type"), "Text/Html");
        EXPECT_EQ(reply.body, std::string("<html><head><title>Error</title></head>\r\n"
                                          "<body><h1>404. File not found</h1>\r\n"
                                          "Unable to retrieve the requested document (") +
                                  c.path_in_page + ")\r\n</body></html>\r\n");
        EXPECT_EQ(log_.Lines().back(), "404 - not found");
    }
}

TEST_F(FileServer, FilesOutsideTheRootGet403) {
    Start(Root());
    const char* requests[] = {
        "GET /../secret.txt", "GET /docs/../../secret.txt", "GET /..\\secret.txt",
        "GET /../web2/stolen.html",  // a sibling whose name starts with the root's name
    };
    for (const char* request : requests) {
        SCOPED_TRACE(request);
        const auto reply = Request(request);
        EXPECT_EQ(reply.status, 403);
        EXPECT_EQ(
            reply.body,
            "<html lang=\"en\">\r\n<head><title>Error</title><meta name=\"viewport\" "
            "content=\"width=device-width, initial-scale=1\"><link rel=\"icon\" href=\"data:,\"></head>\r\n"
            "<body><h1>Access denied</h1>\r\nYou do not have sufficient privileges to access this "
            "document.\r\n<p><a href=\"/\">Back to the start page</a></p></body>\r\n</html>\r\n");
        EXPECT_EQ(reply.Header("Content-type"), "Text/Html");
        EXPECT_TRUE(log_.Lines().back().starts_with("403 - access denied. File ")) << log_.Lines().back();
    }
}

// Links are judged by where they lead: out of the root is outside, whatever name leads there.
TEST_F(FileServer, ALinkIsServedOnlyWhenItLeadsToAFileInsideTheRoot) {
    const auto web = dir_.path() / "web";
    const auto link = [](const std::filesystem::path& target, const std::filesystem::path& at) {
        std::error_code error;
        if (std::filesystem::is_directory(target)) {
            std::filesystem::create_directory_symlink(target, at, error);
        } else {
            std::filesystem::create_symlink(target, at, error);
        }
        return !error;
    };
    if (!link(dir_.path() / "secret.txt", web / "link-out"))
        GTEST_SKIP() << "this system makes no symbolic links for this user";
    ASSERT_TRUE(link(dir_.path(), web / "up-folder"));
    ASSERT_TRUE(link(web / "notes.txt", web / "link-in.txt"));
    ASSERT_TRUE(link(web / "docs", web / "docs-link"));
    ASSERT_TRUE(link(web, dir_.path() / "web-link"));
    Start(Root());
    struct Case {
        const char* request;
        int status;
        const char* body;  // of a file served
    };
    const Case cases[] = {
        {"GET /link-out", 403, nullptr},
        {"GET /up-folder/secret.txt", 403, nullptr},
        {"GET /up-folder/web2/stolen.html", 403, nullptr},
        {"GET /link-in.txt", 200, "plain"},
        {"GET /docs-link/", 200, "docs"},
        {"GET /up-folder/web/notes.txt", 200, "plain"},  // out through a link and back in
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        const auto reply = Request(c.request);
        EXPECT_EQ(reply.status, c.status);
        if (c.body) {
            EXPECT_EQ(reply.body, c.body);
        }
    }
    // A root that is itself a link holds what its folder holds.
    Start((dir_.path() / "web-link").string());
    EXPECT_EQ(Request("GET /notes.txt").body, "plain");
    EXPECT_EQ(Request("GET /link-out").status, 403);
}

TEST_F(FileServer, RootWithTrailingSeparatorOrDotsStillContainsItsFiles) {
    Start(Root() + "/./");
    EXPECT_EQ(Request("GET /notes.txt").status, 200);
    EXPECT_EQ(Request("GET /../secret.txt").status, 403);
}

// On POSIX "WEB" beside the root "web" is another folder, which only the lookup of a missing name
// would take for the root.
TEST_F(FileServer, ASiblingThatDiffersOnlyInLetterCaseIsOutside) {
    if (platform::FileNamesIgnoreCase()) GTEST_SKIP() << "the file system takes WEB and web for one folder";
    dir_.Write("WEB/case.html", "sibling");
    Start(Root());
    EXPECT_EQ(Request("GET /../WEB/case.html").status, 403);
    // "Web" is either folder, whichever the lookup meets first; neither serves the sibling's file.
    EXPECT_NE(Request("GET /../Web/case.html").status, 200);
    // A name inside the root in other letters is still looked up in it.
    EXPECT_EQ(Request("GET /NOTES.TXT").status, 200);
}

}  // namespace
