// Every request gets an answer from the real server: a value it cannot take is a 400 page, what
// does not exist a 404, a fault a 500 with one log line; every answer says its length, and a HEAD
// request gets the head of a GET. And an output that nobody reads holds up no request.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <thread>

#include "server_fixture.h"

namespace {

using integration_testing::Server;
using testing_support::BasicAuthorization;
using testing_support::Exchange;
using testing_support::GetRequest;
using testing_support::HttpReply;
using testing_support::ServerProcess;

class Answers : public Server {
protected:
    Answers() { SetPassword("Admin", "adminpw"); }

    HttpReply AsAdmin(std::string_view method, std::string_view target) const {
        return Exchange(port_, std::string(method) + " " + std::string(target) + " HTTP/1.0\r\n" +
                                   BasicAuthorization("Admin", "adminpw") + "\r\n");
    }
};

TEST_F(Answers, SmokeEveryBadRequestGetsItsErrorPageAndTheServerGoesOn) {
    StartListening("", {});
    const std::string messages = "/?action=mailbox&account=alice&service=messages";
    const std::string download = "/?action=exec&account=alice&msgid=00000001.CNM";
    const struct {
        std::string target;
        int status;
        std::string says;
    } cases[] = {
        {messages + "&page=two", 400,
         "The parameter page must be a whole number from 1 on, not &quot;two&quot;."},
        {messages + "&page=-2", 400, "The parameter page must be a whole number from 1 on"},
        {messages + "&page=0", 400, "The parameter page must be a whole number from 1 on"},
        {messages + "&page=99999999999", 400, "not &quot;99999999999&quot;."},
        {"/?action=logs&find=x&days=x", 400, "The parameter days must be a whole number from 1 on"},
        {download + "&streampart=x", 400, "The parameter streampart must be a whole number from 0 on"},
        {download + "&streampart=-1", 400, "The parameter streampart must be a whole number from 0 on"},
        {download + "&viewpart=1.5", 400, "The parameter viewpart must be a whole number from 0 on"},
        {download + "&streampart=99", 404, "Message 00000001.CNM has no part 99."},
        {download, 400, "A download names streammsg, streampart or viewpart."},
        {"/?action=exec&account=alice&msgid=NOSUCH.CNM&streammsg=1", 404, "No such message: NOSUCH.CNM"},
        {"/?action=exec&account=nobody&msgid=00000001.CNM&streammsg=1", 404, "Mailbox nobody not found."},
        // The reader's page, in the template, says what is missing.
        {"/?action=mailbox&account=alice&service=readmail&msgid=NOSUCH.CNM", 404,
         "<P><STRONG>No such message: NOSUCH.CNM</STRONG></P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        const HttpReply reply = AsAdmin("GET", c.target);
        EXPECT_EQ(reply.status, c.status) << reply.raw;
        EXPECT_NE(reply.body.find(c.says), std::string::npos) << reply.body;
        EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
        EXPECT_TRUE(reply.Header("Content-type").starts_with("text/html"));
    }
    EXPECT_EQ(AsAdmin("GET", messages + "&page=1").status, 200);
    Stop();
}

// What a HEAD request learns is what a GET would: the status and every header line, its length
// among them, and no body.
TEST_F(Answers, SmokeHeadGetsTheHeadOfAGetWithoutTheBody) {
    StartListening("", {});
    const auto without_date = [](std::vector<std::string> headers) {
        std::erase_if(headers, [](const std::string& line) { return line.starts_with("Date: "); });
        return headers;
    };
    for (const std::string target :
         {"/index.html", "/missing.html", "/?action=mailbox&account=alice&service=messages",
          "/?action=exec&account=alice&msgid=00000001.CNM&streammsg=1",
          "/?action=exec&account=alice&msgid=00000001.CNM&streampart=0",
          "/?action=mailbox&account=alice&service=messages&page=x"}) {
        SCOPED_TRACE(target);
        const HttpReply get = AsAdmin("GET", target);
        const HttpReply head = AsAdmin("HEAD", target);
        EXPECT_EQ(head.status, get.status);
        EXPECT_EQ(without_date(head.headers), without_date(get.headers));
        EXPECT_EQ(head.Header("Content-Length"), std::to_string(get.body.size()));
        EXPECT_EQ(head.body, "");
    }
    Stop();
}

// A file that exists but cannot be opened (here a socket, which even root cannot open) ends the
// request with the 500 page, which tells the client nothing of why, and one log line that does.
TEST_F(Answers, AFaultWhileAnsweringIsA500PageAndOneLogLineWithTheRequest) {
    if (ServerProcess::UnderWine()) GTEST_SKIP() << "a Unix socket is no file to Windows";
    const std::string socket_path = (dir_.path() / "web" / "socket").string();
    const int listener = socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socket_path.size(), sizeof address.sun_path);
    socket_path.copy(address.sun_path, socket_path.size());
    ASSERT_EQ(bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    StartListening();

    const HttpReply reply = testing_support::Get(port_, "/socket");
    EXPECT_EQ(reply.status, 500);
    EXPECT_NE(reply.body.find("<h1>500. Internal server error</h1>"), std::string::npos) << reply.body;
    EXPECT_EQ(reply.body.find("socket"), std::string::npos) << "no internals to the client";
    EXPECT_EQ(reply.Header("Content-Length"), std::to_string(reply.body.size()));
    const auto said = server_.WaitForLineStartingWith("[request] Exception ");
    ASSERT_TRUE(said) << Dump();
    EXPECT_NE(said->find(" serving GET /socket to 127.0.0.1:"), std::string::npos) << *said;
    EXPECT_EQ(testing_support::Get(port_, "/index.html").status, 200);
    Stop();
    close(listener);
}

// Standard output into a pipe that nobody reads fills it after some hundreds of requests' lines
// (before, the 477th request hung, and every worker with it); the workers go on serving.
TEST_F(Answers, SmokeAnOutputNobodyReadsHoldsUpNoRequest) {
    dir_.Write("http.ini", Ini());
    server_.LeaveOutputUnread();
    ASSERT_TRUE(server_.Start({"--config", Path("http.ini"), "--no-auth"}, dir_.str()));
    for (int attempt = 0; attempt < 200 && testing_support::Get(port_, "/").status == -1; ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    // Each request writes three lines of some 100 bytes: a pipe of 64 KiB is full after about 200.
    constexpr int kRequests = 1000;
    int answered = 0;
    while (answered < kRequests && testing_support::Get(port_, "/index.html").status == 200)
        ++answered;
    EXPECT_EQ(answered, kRequests);
    server_.SendInput("quit\n");
    EXPECT_EQ(server_.WaitForExit(), 0);
}

}  // namespace
