// The server binary on the demo installation, driven over loopback and through its console.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "support/tls_client.h"

#include "server_fixture.h"

namespace {

using integration_testing::Https;
using integration_testing::Server;
using testing_support::Exchange;
using testing_support::Get;
using testing_support::ServerProcess;
using testing_support::TempDir;

TEST_F(Server, SmokeStartsOnTheDemoAndServesTheWebRoot) {
    StartListening();
    ASSERT_TRUE(server_.WaitForLineStartingWith("[session] Files in queue directory: "));
    auto lines = server_.OutputLines();
    lines.resize(5);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[session] Corvane version 4.7.3.0 found.",
                         "[session] Corvane settings retrieved.",
                         "[session] Standard daemon settings retrieved.",
                         "[session] Host is: demo.corvane.test",
                         "[request] Listening for HTTP connections on 127.0.0.1:" + std::to_string(port_),
                     }))
        << Dump();

    const auto home = Get(port_, "/");
    EXPECT_EQ(home.status, 200);
    EXPECT_EQ(home.body, "<html>demo home</html>");
    EXPECT_EQ(home.Header("Content-type"), "text/html");
    EXPECT_EQ(home.Header("Server"), "Quellnet HTTP server");

    EXPECT_EQ(Get(port_, "/up.gif").Header("Content-type"), "image/GIF");
    EXPECT_EQ(Get(port_, "/../outside.txt").status, 403);
    EXPECT_EQ(Get(port_, "/missing.html").status, 404);

    EXPECT_TRUE(server_.WaitForLineStartingWith("[request] Command GET /up.gif received from 127.0.0.1:"));
    EXPECT_TRUE(server_.WaitForLine([](std::string_view line) {
        return line.starts_with("[request] Serving file ") &&
               line.find("up.gif (6 bytes) to 127.0.0.1:") != line.npos;
    }));
    EXPECT_TRUE(server_.WaitForLineStartingWith("[request] 403 - access denied. File "));
    Stop();
}

TEST_F(Server, SmokeLoginsChooseThePagesByRole) {
    using testing_support::BasicAuthorization;
    using testing_support::GetRequest;
    SetPassword("Admin", "adminpw");
    SetPassword("alice", "alicepw");
    StartListening("", {});

    const auto anonymous = Get(port_, "/");
    EXPECT_EQ(anonymous.status, 401);
    EXPECT_EQ(anonymous.Header("WWW-Authenticate"), "Basic realm=\"Mailbox http tools\"");
    EXPECT_NE(anonymous.body.find("<body><h1>Authentication failed</h1><p><a href=\"/\">Try again</a></p>"),
              std::string::npos);
    // The handler's own lines first, then the fixed ones in their order.
    std::vector<std::string> names;
    for (const auto& line : anonymous.headers)
        names.push_back(line.substr(0, line.find(':')));
    EXPECT_EQ(names, (std::vector<std::string>{"Content-type", "Cache-Control", "X-Frame-Options",
                                               "Content-Security-Policy", "Content-size", "Content-Length",
                                               "Connection", "Date", "Server", "WWW-Authenticate"}));
    // The logout address refuses the administrator's own login, so the browser forgets it.
    const auto logged_out = Exchange(port_, GetRequest("/logout", BasicAuthorization("admin", "adminpw")));
    EXPECT_EQ(logged_out.status, 401);
    EXPECT_EQ(logged_out.Header("WWW-Authenticate"), "Basic realm=\"Mailbox http tools\"");
    EXPECT_NE(logged_out.body.find("<h1>Logged out</h1>"), std::string::npos);
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=tools", BasicAuthorization("alice", "wrong"))).status,
              401);
    EXPECT_EQ(Exchange(port_, GetRequest("/", BasicAuthorization("alice", ""))).status, 401);

    const auto admin = Exchange(port_, GetRequest("/", BasicAuthorization("admin", "adminpw")));
    EXPECT_EQ(admin.status, 200);
    EXPECT_EQ(admin.Header("Content-type"), "text/html");
    // The administrator's start page: the status, queue and disk sections inside template.html.
    EXPECT_TRUE(admin.body.starts_with(
        "<html><title>Status &#8212; admin</title>\r\n<h1>Status</h1>\r\n<table width=\"760\""))
        << admin.body;
    EXPECT_NE(admin.body.find("<H2>Corvane status: <Img src=down.gif"), std::string::npos);
    EXPECT_NE(admin.body.find("<H2>Mail queue status</H2>"), std::string::npos);
    EXPECT_NE(admin.body.find("<H2>Disk capacity</H2>"), std::string::npos);
    EXPECT_TRUE(admin.body.ends_with("</TABLE>\r\n\r\n</html>\r\n"));

    const auto owner = Exchange(
        port_, GetRequest("/?action=mailbox&password=secret", BasicAuthorization("alice", "alicepw")));
    EXPECT_TRUE(owner.body.starts_with(
        "<html><title>Your mailbox &#8212; owner</title>\r\n<h1>Your mailbox</h1>\r\n<table width=\"760\""))
        << owner.body;
    EXPECT_NE(owner.body.find("<H2>Mailbox alice ("), std::string::npos);
    // The postmaster's password opens every mailbox.
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=mailbox", BasicAuthorization("alice", "adminpw"))).status,
              200);

    EXPECT_TRUE(server_.WaitForLine([](std::string_view line) {
        return line == "[request]   Parameters: action=mailbox password=***** ";
    }));
    // Refused logins leave no trace in the request log.
    for (const auto& line : server_.OutputLines())
        EXPECT_EQ(line.find("action=tools"), std::string::npos) << line;
    Stop();
}

TEST_F(Server, WithoutAuthenticationMailboxPagesAskForThePassword) {
    SetPassword("alice", "alicepw");
    StartListening();
    EXPECT_EQ(Get(port_, "/").body, "<html>demo home</html>");
    const auto page = [&](std::string_view query) { return Get(port_, "/?" + std::string(query)).body; };
    EXPECT_NE(page("action=mailbox&account=alice")
                  .find("<P><STRONG>The password for mailbox alice is wrong.</STRONG></P>"),
              std::string::npos);
    EXPECT_NE(
        page("action=mailbox&account=alice&password=alicepw").find("<H2>Mailbox alice (Alice Example)</H2>"),
        std::string::npos);
    EXPECT_NE(
        page("action=mailbox&account=%3Cb%3E").find("<P><STRONG>Mailbox &lt;b&gt; not found.</STRONG></P>"),
        std::string::npos);
    EXPECT_NE(page("action=mailbox").find("<P><STRONG>Mailbox name not given.</STRONG></P>"),
              std::string::npos);
    // Anonymous callers are never the administrator, whatever credentials they send.
    EXPECT_NE(Exchange(port_, testing_support::GetRequest("/?action=tools",
                                                          testing_support::BasicAuthorization("Admin", "x")))
                  .body.find("&#8212; owner</title>"),
              std::string::npos);
    Stop();
}

TEST_F(Server, SmokeTheReaderAndItsDownloads) {
    using testing_support::BasicAuthorization;
    using testing_support::GetRequest;
    SetPassword("Admin", "adminpw");
    SetPassword("alice", "alicepw");
    const std::string message =
        "Subject: with an attachment\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
        "--B\r\n\r\nthe text\r\n"
        "--B\r\nContent-Type: application/octet-stream\r\n"
        "Content-Disposition: attachment; filename=\"C:\\out\\data.bin\"\r\n"
        "Content-Transfer-Encoding: base64\r\n\r\nAAEC\r\n--B--\r\n";
    dir_.Write("corvane/MAIL/alice/0000ABCD.CNM", message);
    StartListening("", {});
    const std::string admin = BasicAuthorization("Admin", "adminpw");

    const auto page = Exchange(port_, GetRequest("/?action=readmail&account=alice", admin));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("Message file: 0000ABCD.CNM"), std::string::npos);
    EXPECT_NE(page.body.find("<li>Attachment: data.bin (File, 3 bytes)<a "
                             "href=\"/?action=exec&msgid=0000ABCD.CNM&account=alice&streampart=2\">"),
              std::string::npos);
    const auto owner = Exchange(
        port_, GetRequest("/?action=mailbox&service=readmail", BasicAuthorization("alice", "alicepw")));
    EXPECT_NE(owner.body.find("Message file: 0000ABCD.CNM"), std::string::npos);

    const auto whole =
        Exchange(port_, GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&streammsg=1", admin));
    EXPECT_EQ(whole.status, 200);
    EXPECT_EQ(whole.Header("Content-Type"), "message/rfc822");
    EXPECT_EQ(whole.Header("Content-Disposition"), "attachment; filename=\"with an attachment.eml\"");
    EXPECT_EQ(whole.Header("X-Content-Type-Options"), "nosniff");
    EXPECT_EQ(whole.Header("Cache-Control"), "no-store");
    EXPECT_EQ(whole.body, message);

    const auto part =
        Exchange(port_, GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&streampart=2", admin));
    EXPECT_EQ(part.body, std::string("\0\1\2", 3));
    EXPECT_EQ(part.Header("Content-Disposition"), "attachment; filename=\"data.bin\"");

    // A path of the client's choosing is never read.
    const auto smuggled = Exchange(
        port_, GetRequest("/?action=exec&account=alice&msgid=NOSUCH.CNM&streammsg=1&MsgPath=" +
                              ServerProcess::ServerPath((dir_.path() / "corvane" / "corvane.ini").string()),
                          admin));
    EXPECT_EQ(smuggled.status, 404);
    EXPECT_NE(smuggled.body.find("No such message: NOSUCH.CNM"), std::string::npos) << smuggled.body;

    // The owner saves her own message and its parts, and nothing of another mailbox.
    const std::string alice = BasicAuthorization("alice", "alicepw");
    const auto own_part =
        Exchange(port_, GetRequest("/?action=exec&msgid=0000ABCD.CNM&account=alice&streampart=2", alice));
    EXPECT_EQ(own_part.body, std::string("\0\1\2", 3));
    EXPECT_EQ(own_part.Header("Content-Disposition"), "attachment; filename=\"data.bin\"");
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=exec&msgid=0000ABCD.CNM&streammsg=1", alice)).body,
              message);
    dir_.Write("corvane/MAIL/bob/0000BBBB.CNM", "Subject: for bob only\r\n\r\nbob's secret\r\n");
    const std::string bob_folder =
        ServerProcess::ServerPath((dir_.path() / "corvane" / "MAIL" / "bob").string());
    for (const std::string& target :
         {std::string("/?action=exec&account=bob&msgid=0000BBBB.CNM&streammsg=1"),
          "/?action=exec&account=alice&maildir=" + bob_folder + "&msgid=0000BBBB.CNM&streammsg=1",
          std::string("/?action=exec&account=alice&msgid=..%5Cbob%5C0000BBBB.CNM&streammsg=1")}) {
        SCOPED_TRACE(target);
        const auto refused = Exchange(port_, GetRequest(target, alice));
        EXPECT_EQ(refused.body.find("secret"), std::string::npos);
        // An owner's download is of the own mailbox, which has no such message.
        EXPECT_EQ(refused.status, 404);
    }
    // The administrator names a folder below the mailbox root, and none elsewhere: not the one
    // that holds http.ini and the TLS key.
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=exec&account=Admin&maildir=" + bob_folder +
                                             "&msgid=0000BBBB.CNM&streammsg=1",
                                         admin))
                  .body,
              "Subject: for bob only\r\n\r\nbob's secret\r\n");
    const std::string settings_folder = Path("");
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=exec&account=Admin&maildir=" + settings_folder +
                                             "&msgid=http.ini&streammsg=1",
                                         admin))
                  .status,
              403);
    const auto deleted =
        Exchange(port_, GetRequest("/?action=readmail&account=Admin&maildir=" + settings_folder +
                                       "&delmsg=Delete&selected=outside.txt",
                                   admin + "X-Requested-With: test\r\n"));
    EXPECT_NE(deleted.body.find("<h1>Access denied</h1>"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(dir_.path() / "outside.txt"));

    // A part number that is no number is a request the server cannot answer; it goes on.
    EXPECT_EQ(
        Exchange(port_, GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&streampart=x", admin))
            .status,
        400);
    EXPECT_EQ(Exchange(port_, GetRequest("/?action=readmail&account=alice", admin)).status, 200);
    Stop();
}

// A part many pieces long is decoded while it is sent: every byte, under the size announced first.
TEST_F(Server, ALargePartIsSentByteForByteAsItIsDecoded) {
    using testing_support::BasicAuthorization;
    using testing_support::GetRequest;
    SetPassword("Admin", "adminpw");
    std::string attachment(300000, '\0');
    std::uint32_t state = 12345;
    for (char& c : attachment) {
        state = state * 1103515245u + 12345u;
        c = static_cast<char>(state >> 24);
    }
    constexpr std::string_view kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    // Whole groups of three bytes, so no padding; lines of 76 characters.
    std::string encoded;
    for (std::size_t i = 0; i < attachment.size(); i += 3) {
        const std::uint32_t group = static_cast<unsigned char>(attachment[i]) << 16 |
                                    static_cast<unsigned char>(attachment[i + 1]) << 8 |
                                    static_cast<unsigned char>(attachment[i + 2]);
        for (const int shift : {18, 12, 6, 0})
            encoded += kAlphabet[(group >> shift) & 63];
        if (i % 57 == 54) encoded += "\r\n";
    }
    dir_.Write("corvane/MAIL/alice/0000CAFE.CNM",
               "Subject: large\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n--B\r\n\r\ntext\r\n"
               "--B\r\nContent-Type: application/octet-stream\r\nContent-Transfer-Encoding: base64\r\n"
               "Content-Disposition: attachment; filename=\"large.bin\"\r\n\r\n" +
                   encoded + "\r\n--B--\r\n");
    StartListening("", {});
    const auto part =
        Exchange(port_, GetRequest("/?action=exec&account=alice&msgid=0000CAFE.CNM&streampart=2",
                                   BasicAuthorization("Admin", "adminpw")));
    EXPECT_EQ(part.status, 200);
    EXPECT_EQ(part.Header("Content-size"), std::to_string(attachment.size()));
    EXPECT_EQ(part.Header("Content-type"), "APPLICATION/OCTET-STREAM");
    EXPECT_EQ(part.Header("Content-Disposition"), "attachment; filename=\"large.bin\"");
    EXPECT_TRUE(part.body == attachment);
    Stop();
}

// The saves replace files that exist, which Windows does its own way; the alias file is written
// with Corvane down.
TEST_F(Server, SmokeMailboxSavesNewAliasesAndTheCrossSiteRefusal) {
    using testing_support::BasicAuthorization;
    using testing_support::ReadWholeFile;
    SetPassword("Admin", "adminpw");
    SetPassword("alice", "alicepw");
    const std::filesystem::path corvane = dir_.path() / "corvane";
    std::string ini = ReadWholeFile(corvane / "corvane.ini");
    ini.replace(ini.find("[Corvane]\r\n"), 11,
                "[Corvane]\r\naliasfile : " + Path("corvane/ALIAS.DAT") + "\r\n");
    dir_.Write("corvane/corvane.ini", ini);
    const std::string demo_aliases = ReadWholeFile(corvane / "ALIAS.DAT");
    StartListening("", {});
    // A script's form: Basic credentials and X-Requested-With.
    const auto post = [this](std::string_view user, std::string_view query, std::string_view headers = "") {
        return Exchange(
            port_, "POST / HTTP/1.0\r\n" + BasicAuthorization(user, user == "Admin" ? "adminpw" : "alicepw") +
                       "X-Requested-With: test\r\n" + std::string(headers) +
                       "Content-Length: " + std::to_string(query.size()) + "\r\n\r\n" + std::string(query));
    };

    for (const char* address : {"first%40example.test", "second%40example.test"})
        post("alice", "action=mailbox&service=forward&save=Save&fwd=" + std::string(address));
    EXPECT_EQ(ReadWholeFile(corvane / "MAIL" / "alice" / "FORWARD"),
              "Forward-To : second@example.test\r\nDeliver-Also : Y\r\n");
    post("alice",
         "action=mailbox&service=autoreply&save=Save&active=on&arStart=20270101&arEnd=20270102&areply=Off.");
    EXPECT_EQ(ReadWholeFile(corvane / "MAIL" / "alice" / "AREPLY.CFG"),
              "4, 20270101, 20270102, 0000, 2400, AR.TXT\r\n");
    EXPECT_EQ(ReadWholeFile(corvane / "MAIL" / "alice" / "AR.TXT"), "Off.");

    EXPECT_NE(post("Admin", "action=tools&service=alias&alias=help&realaddress=alice")
                  .body.find("<H3>New alias <U>help</U> created.</H3><BR>"),
              std::string::npos);
    EXPECT_EQ(ReadWholeFile(corvane / "ALIAS.DAT").size(), demo_aliases.size() + 360);
    EXPECT_EQ(ReadWholeFile(corvane / "alias.bak"), demo_aliases);

    const auto refused =
        post("alice", "action=mailbox&service=forward&save=Save&fwd=thief%40evil.example",
             "Host: 127.0.0.1:" + std::to_string(port_) + "\r\nOrigin: http://evil.example\r\n");
    EXPECT_EQ(refused.status, 403);
    EXPECT_EQ(ReadWholeFile(corvane / "MAIL" / "alice" / "FORWARD"),
              "Forward-To : second@example.test\r\nDeliver-Also : Y\r\n");
    Stop();
}

TEST_F(Server, SmokeBrokenCredentialsAndNamesGetA401AndTheServerGoesOn) {
    SetPassword("alice", "alicepw");
    // More failures than the throttle allows by default: the login after them must still be checked.
    StartListening("LoginFailuresAllowed=10\r\n", {});
    const std::string attempts[] = {
        "Authorization: Basic !!!not base64###\r\n",
        "Authorization: Basic\r\n",
        testing_support::BasicAuthorization(std::string(500, 'x'), "alicepw"),
        testing_support::BasicAuthorization("../MAIL/alice", "alicepw"),
        testing_support::BasicAuthorization("alice\\..\\alice", "alicepw"),
        testing_support::BasicAuthorization("alice", std::string(500, 'p')),
    };
    for (const auto& header : attempts) {
        SCOPED_TRACE(header);
        EXPECT_EQ(Exchange(port_, testing_support::GetRequest("/?action=mailbox", header)).status, 401);
    }
    EXPECT_EQ(Exchange(port_, testing_support::GetRequest(
                                  "/", testing_support::BasicAuthorization("alice", "alicepw")))
                  .status,
              200);
    Stop();
}

TEST_F(Server, SmokeFailedLoginsAreLoggedAndThrottledWithoutThePassword) {
    SetPassword("alice", "alicepw");
    StartListening("LoginFailuresAllowed=2\r\nLoginFailuresPerAddress=2\r\nAuthLogFile=auth.log\r\n", {});
    const auto login = [&](std::string_view user, std::string_view password) {
        return Exchange(port_,
                        testing_support::GetRequest("/", testing_support::BasicAuthorization(user, password)))
            .status;
    };
    EXPECT_EQ(login("alice", "guess1"), 401);
    EXPECT_EQ(login("al\"ice\r\nx", "guess2"), 401);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(login("alice", "alicepw"), 401);  // past the allowance: refused unchecked, after a second
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900));
    EXPECT_TRUE(server_.WaitForLineStartingWith(
        "[session] login failed: peer=127.0.0.1 user=\"alice\" reason=throttled"));

    const std::string log = testing_support::ReadWholeFile(dir_.path() / "auth.log");
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < log.size();) {
        const auto end = log.find('\n', start);
        ASSERT_NE(end, std::string::npos) << log;
        lines.push_back(log.substr(start, end - start));
        start = end + 1;
    }
    const std::string tails[] = {
        R"( login failed: peer=127.0.0.1 user="alice" reason=wrong-password)",
        R"( login failed: peer=127.0.0.1 user="al%22ice%0D%0Ax" reason=wrong-password)",
        R"( login failed: peer=127.0.0.1 user="alice" reason=throttled)",
    };
    ASSERT_EQ(lines.size(), std::size(tails)) << log;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        // 2026-12-29T21:50:07+01:00, then the text.
        ASSERT_GT(lines[i].size(), 25u);
        EXPECT_EQ(lines[i][4], '-');
        EXPECT_EQ(lines[i][10], 'T');
        EXPECT_TRUE(lines[i][19] == '+' || lines[i][19] == '-');
        EXPECT_EQ(lines[i].substr(25), tails[i]);
        EXPECT_EQ(lines[i].find("guess"), std::string::npos);
        EXPECT_EQ(lines[i].find("alicepw"), std::string::npos);
    }
    Stop();
}

TEST_F(Server, SmokeMalformedRequestsLeaveTheServerAnswering) {
    StartListening();
    const std::string garbage[] = {
        std::string("\0\x01\x02\xff\r\n", 6),
        "GET / FTP/1.0\r\n\r\n",
        "GET /" + std::string(100000, 'x'),
        "POST / HTTP/1.0\r\nContent-Length: 99999999999999999999\r\n\r\n",
        "GET / HTTP/1.0\r\nAuthorization: Digest x\r\n\r\n",
    };
    for (const auto& request : garbage)
        Exchange(port_, request);
    EXPECT_EQ(Get(port_, "/").status, 200);
    Stop();
}

TEST_F(Server, SmokeSaveWritesTheSessionListWithCrLf) {
    // A message file without its control file counts as a file of the queue, not as a message.
    std::filesystem::copy(testing_support::SourcePath("tests/fixtures/orphan-queue"), dir_.path() / "corvane",
                          std::filesystem::copy_options::recursive);
    StartListening();
    ASSERT_TRUE(server_.WaitForLineStartingWith("[session] Files in queue directory: "));
    server_.SendInput("save\n");
    const auto saved = dir_.path() / "httplog.wri";
    for (int i = 0; i < 200 && !std::filesystem::exists(saved); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(testing_support::ReadWholeFile(saved),
              "Corvane version 4.7.3.0 found.\r\nCorvane settings retrieved.\r\nStandard daemon settings "
              "retrieved.\r\n"
              "Host is: demo.corvane.test\r\nMailbox directory: " +
                  Path("corvane") + "\\MAIL\\\r\nMailbox count: 3\r\nMail queue: " + Path("corvane") +
                  "\\QUEUE\r\nMessages in queue: 3\r\nFiles in queue directory: 7\r\n");
    Stop();
}

TEST_F(Server, StopsCleanlyOnSigintSigtermAndQuit) {
    const int signals[] = {SIGINT, SIGTERM, 0};
    for (const int signal_number : signals) {
        SCOPED_TRACE(signal_number);
        ServerProcess server;
        dir_.Write("http.ini", Ini());
        ASSERT_TRUE(server.Start({"--config", Path("http.ini")}, dir_.str()));
        ASSERT_TRUE(server.WaitForLineStartingWith("[request] Listening for HTTP connections on "));
        if (signal_number == 0) {
            server.SendInput("quit\n");
        } else {
            server.Signal(signal_number);
        }
        EXPECT_EQ(server.WaitForExit(std::chrono::seconds(7)), 0);
    }
}

TEST_F(Server, EndOfStandardInputIsNotAQuit) {
    StartListening();
    server_.CloseInput();
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_EQ(Get(port_, "/").status, 200);
    EXPECT_TRUE(server_.running());
    Stop();
}

TEST_F(Server, OptionsOverrideHttpIni) {
    const int other_port = testing_support::FreeLoopbackPort();
    dir_.Write("other/index.html", "other root");
    StartListening("", {"--port", std::to_string(other_port), "--root", Path("other"), "--no-auth"});
    EXPECT_EQ(Get(other_port, "/").body, "other root");
    Stop();
}

TEST_F(Server, NoLogKeepsBothListsQuiet) {
    StartWith(Ini(), {"--no-auth", "--no-log"});
    for (int i = 0; i < 100 && Get(port_, "/").status != 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_EQ(Get(port_, "/").status, 200);
    EXPECT_TRUE(server_.OutputLines().empty()) << Dump();
    Stop();
}

TEST_F(Server, CorvaneNotFoundIsSaidAndTheServerStillRuns) {
    ServerProcess server;
    dir_.Write("lost.ini", "[Defaults]\r\nBindPort=" + std::to_string(port_) + "\r\nAutostart=1\r\nWebRoot=" +
                               Path("web") + "\r\nCorvDir=" + Path("nowhere") + "\r\n");
    ASSERT_TRUE(server.Start({"--config", Path("lost.ini"), "--no-auth"}, dir_.str()));
    EXPECT_TRUE(server.WaitForLineStartingWith("[session] WARNING: Corvane not found on this computer!"));
    EXPECT_TRUE(server.WaitForLineStartingWith("[session] Host is: "));
    EXPECT_TRUE(server.WaitForLineStartingWith("[request] Listening for HTTP connections on "));
    EXPECT_EQ(Get(port_, "/").status, 200);
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

// A line end in a parameter stays inside the request log's line, so a reader of the journal (a
// fail2ban jail) never sees a line the request wrote.
TEST_F(Server, SmokeAParameterCannotWriteALineOfItsOwnToTheLog) {
    StartListening();
    const std::string forged = "[session] login failed: peer=10.9.9.9 user=\"Admin\" reason=wrong-password";
    EXPECT_EQ(Get(port_,
                  "/?action=tools&x=a%0A%5Bsession%5D+login+failed:+peer%3D10.9.9.9+user%3D%22Admin%22+"
                  "reason%3Dwrong-password%0D")
                  .status,
              200);
    EXPECT_TRUE(
        server_.WaitForLineStartingWith("[request]   Parameters: action=tools x=a%0A" + forged + "%0D "))
        << Dump();
    for (const auto& line : server_.OutputLines())
        EXPECT_FALSE(line.starts_with("[session] login failed")) << line;
    Stop();
}

// No other site may show an answer of the server's in a frame of its own: every page, download
// and error page says so; the web root's own files are the web root's to frame.
TEST_F(Server, SmokeEveryAnswerButAWebRootFileForbidsFraming) {
    using testing_support::BasicAuthorization;
    using testing_support::GetRequest;
    SetPassword("Admin", "adminpw");
    dir_.Write("corvane/MAIL/alice/0000ABCD.CNM",
               "Subject: html\r\nContent-Type: multipart/alternative; boundary=B\r\n\r\n--B\r\n\r\ntext\r\n"
               "--B\r\nContent-Type: text/html\r\n\r\n<p>html</p>\r\n--B--\r\n");
    StartListening("MaxConnectionsPerClient=2\r\nMaxHeaderBytes=2000\r\nMaxBodyBytes=100\r\n", {});
    const std::string admin = BasicAuthorization("Admin", "adminpw");
    const std::string frame_policy = "Content-Security-Policy: frame-ancestors 'none'";
    struct Case {
        const char* name;
        std::string request;
        int status;
        std::string policy;  // empty: the answer is framed as its file would be, unsaid
    };
    const Case cases[] = {
        {"a page", GetRequest("/?model=status", admin), 200, frame_policy},
        {"a download", GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&streammsg=1", admin), 200,
         frame_policy},
        {"the page of a viewed HTML part",
         GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&showpart=2", admin), 200, frame_policy},
        // Framed by that page alone.
        {"a viewed HTML part", GetRequest("/?action=exec&account=alice&msgid=0000ABCD.CNM&viewpart=2", admin),
         200, "Content-Security-Policy: sandbox; default-src 'none'; img-src data:; frame-ancestors 'self'"},
        {"no login", GetRequest("/?model=status"), 401, frame_policy},
        {"logged out", GetRequest("/logout", admin), 401, frame_policy},
        {"a change from another site",
         GetRequest("/?action=mailbox&account=alice&service=autoreply&save=Save",
                    admin + "Origin: http://evil.example\r\n"),
         403, frame_policy},
        {"a file outside the web root", GetRequest("/../outside.txt", admin), 403, frame_policy},
        {"a missing file", GetRequest("/missing.html", admin), 404, frame_policy},
        {"another authorization scheme", GetRequest("/", "Authorization: Digest x\r\n"), 400, frame_policy},
        {"a head too large", GetRequest("/", "X-Filler: " + std::string(3000, 'x') + "\r\n"), 431,
         frame_policy},
        {"a body too large", "POST / HTTP/1.0\r\n" + admin + "Content-Length: 101\r\n\r\n", 413,
         frame_policy},
        {"a web root file", GetRequest("/up.gif", admin), 200, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection before may still hold its slot for a moment after its answer (a refused
        // body is read on for a while), and two are all this address has.
        auto reply = Exchange(port_, c.request);
        for (int i = 0; i < 100 && reply.status == 503; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            reply = Exchange(port_, c.request);
        }
        EXPECT_EQ(reply.status, c.status);
        const auto policies = std::count_if(
            reply.headers.begin(), reply.headers.end(),
            [](const std::string& line) { return line.starts_with("Content-Security-Policy:"); });
        if (c.policy.empty()) {
            EXPECT_FALSE(reply.HasHeader("X-Frame-Options"));
            EXPECT_EQ(policies, 0);
            continue;
        }
        EXPECT_EQ(reply.Header("X-Frame-Options"),
                  c.policy.find("'self'") == std::string::npos ? "DENY" : "SAMEORIGIN");
        EXPECT_EQ(policies, 1);
        EXPECT_EQ("Content-Security-Policy: " + reply.Header("Content-Security-Policy"), c.policy);
    }
    // Refused for too many connections from one address, once the server has taken both held ones.
    // A connection made while an earlier one still held its slot (a refused body is read on for a
    // while) is itself refused at once, with a 503 and a close: it holds nothing and is made again.
    std::vector<testing_support::RawConnection> held;
    held.reserve(2);
    for (int i = 0; i < 100 && held.size() < 2; ++i) {
        testing_support::RawConnection connection(port_);
        if (connection.ReadAll(100).empty()) held.push_back(std::move(connection));
    }
    ASSERT_EQ(held.size(), 2u);
    testing_support::HttpReply refused;
    for (int i = 0; i < 100 && refused.status != 503; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(20));
        refused = Exchange(port_, GetRequest("/up.gif", admin));
    }
    ASSERT_EQ(refused.status, 503);
    EXPECT_EQ(refused.Header("X-Frame-Options"), "DENY");
    EXPECT_EQ(refused.Header("Content-Security-Policy"), "frame-ancestors 'none'");
    Stop();
}

// A link in the web root is served by where it leads.
TEST_F(Server, SmokeALinkOutOfTheWebRootGets403) {
    std::error_code error;
    std::filesystem::create_symlink(dir_.path() / "outside.txt", dir_.path() / "web" / "link-out", error);
    ASSERT_FALSE(error) << error.message();
    std::filesystem::create_symlink(dir_.path() / "web" / "up.gif", dir_.path() / "web" / "link-in.gif");
    StartListening();
    EXPECT_EQ(Get(port_, "/link-out").status, 403);
    EXPECT_EQ(Get(port_, "/link-in.gif").body, "GIF89a");
    Stop();
}

TEST_F(Server, RequestLimitsComeFromHttpIni) {
    StartListening("RequestTimeout=300\r\nMaxBodyBytes=10\r\n");
    testing_support::RawConnection silent(port_);
    EXPECT_TRUE(silent.ClosedWithoutData(5000));
    EXPECT_EQ(Exchange(port_, "POST / HTTP/1.0\r\nContent-Length: 11\r\n\r\n").status, 413);
    Stop();
}

TEST_F(Server, DriveLettersMapThroughHttpIni) {
    if (ServerProcess::UnderWine()) GTEST_SKIP() << "Windows uses its own drives";
    dir_.Write("map.ini", "[Defaults]\r\nBindPort=" + std::to_string(port_) +
                              "\r\nAutostart=1\r\nWebRoot=D:\\WEB\\\r\nCorvDir=C:\\CORVANE\r\nDriveC=" +
                              dir_.str() + "\r\nDriveD=" + dir_.str() + "\r\n");
    ASSERT_TRUE(server_.Start({"--config", Path("map.ini"), "--no-auth"}, dir_.str()));
    EXPECT_TRUE(server_.WaitForLineStartingWith("[session] Host is: demo.corvane.test")) << Dump();
    EXPECT_TRUE(server_.WaitForLineStartingWith("[request] Listening for HTTP connections on 127.0.0.1:"));
    EXPECT_EQ(Get(port_, "/UP.GIF").body, "GIF89a");
    Stop();
}

TEST_F(Https, ServesWhatThePlainListenerServes) {
    dir_.Write("web/large.txt", std::string(100000, 'y'));
    StartWith(TlsIni());
    ASSERT_TRUE(server_.WaitForLine([&](std::string_view line) { return line == Listening(); })) << Dump();
    for (const char* target : {"/", "/large.txt", "/up.gif", "/missing.html", "/?model=status"}) {
        SCOPED_TRACE(target);
        const auto plain = Get(port_, target);
        const auto secure = TlsGet(target);
        EXPECT_EQ(secure.status, plain.status);
        EXPECT_EQ(secure.Header("Content-type"), plain.Header("Content-type"));
        EXPECT_EQ(secure.body, plain.body);
    }
    Stop();
}

TEST_F(Https, RedirectToTlsSendsPlainPagesAndFilesToTheTlsPort) {
    StartWith(TlsIni("RedirectToTLS=1\r\n"), {});
    ASSERT_TRUE(server_.WaitForLine([&](std::string_view line) { return line == Listening(); })) << Dump();
    const std::string tls = "https://127.0.0.1:" + std::to_string(tls_port_);
    for (const char* target : {"/", "/up.gif", "/?model=status", "/logout"}) {
        SCOPED_TRACE(target);
        // No login is asked for over plain HTTP, so none is sent in the clear.
        const auto plain = Exchange(
            port_, testing_support::GetRequest(target, "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n"));
        EXPECT_EQ(plain.status, 302);
        EXPECT_EQ(plain.Header("Location"), tls + target);
        EXPECT_FALSE(plain.HasHeader("WWW-Authenticate"));
    }
    // Over TLS the login is asked for as before.
    EXPECT_EQ(TlsGet("/?model=status").status, 401);
    Stop();
}

// Against the Windows build too. Wine's SChannel takes the certificate but cannot act as a TLS
// server, so there the HTTPS listener starts and each handshake fails; every faulty or failed
// connection ends within RequestTimeout while plain HTTP goes on.
TEST_F(Https, SmokeHttpsStartsAndFaultyTlsClientsLeavePlainHttpServing) {
    // An RSA key: a system whose CNG cannot import keys (Wine) takes RSA keys only.
    const auto rsa =
        testing_support::MakeTestCertificate(dir_.path(), "server", testing_support::KeyKind::kRsa);
    StartWith(TlsIni("RequestTimeout=1500\r\n"), {"--no-auth"});
    ASSERT_TRUE(server_.WaitForLine([&](std::string_view line) { return line == Listening(); })) << Dump();
    const std::string page = "GET / HTTP/1.0\r\n\r\n";
    if (!ServerProcess::UnderWine()) {
        EXPECT_EQ(
            testing_support::ParseReply(testing_support::TlsExchange(tls_port_, rsa.certificate_pem, page))
                .body,
            "<html>demo home</html>");
    }
    struct Fault {
        const char* name;
        std::function<void(testing_support::TlsClient&)> act;
    };
    const Fault faults[] = {
        {"a handshake (which fails under Wine)",
         [&](testing_support::TlsClient& c) { c.Handshake(rsa.certificate_pem); }},
        {"plain HTTP to the TLS port", [&](testing_support::TlsClient& c) { c.SendRaw(page); }},
        {"a stall mid-handshake",
         [](testing_support::TlsClient& c) { c.SendRaw("\x16\x03\x01\x02\x00\x01\x00\x01\xfc"); }},
        {"a stall before any byte", [](testing_support::TlsClient&) {}},
    };
    for (const auto& fault : faults) {
        SCOPED_TRACE(fault.name);
        testing_support::TlsClient client(tls_port_);
        fault.act(client);
        EXPECT_EQ(Get(port_, "/").body, "<html>demo home</html>");
        EXPECT_TRUE(client.ClosedWithin(5000));
    }
    EXPECT_EQ(Get(port_, "/").body, "<html>demo home</html>");
    Stop();
}

// A connection that sends nothing, or half a ClientHello, holds its slot for HeaderTimeout, not for
// the whole RequestTimeout; a head that came in time still has all of RequestTimeout for its body.
TEST_F(Https, SmokeIdleConnectionsAndHalfHandshakesEndAtHeaderTimeout) {
    // An RSA key: a system whose CNG cannot import keys (Wine) takes RSA keys only.
    testing_support::MakeTestCertificate(dir_.path(), "server", testing_support::KeyKind::kRsa);
    StartWith(TlsIni("HeaderTimeout=1000\r\n"), {"--no-auth"});
    ASSERT_TRUE(server_.WaitForLine([&](std::string_view line) { return line == Listening(); })) << Dump();
    testing_support::RawConnection idle(port_);
    testing_support::TlsClient half_hello(tls_port_);
    ASSERT_TRUE(half_hello.SendRaw("\x16\x03\x01\x02\x00\x01\x00\x01\xfc"));
    testing_support::RawConnection slow_body(port_);
    ASSERT_TRUE(slow_body.Send("POST / HTTP/1.0\r\nContent-Length: 5\r\n\r\n"));
    EXPECT_EQ(Get(port_, "/").body, "<html>demo home</html>");
    // Well past HeaderTimeout, well inside RequestTimeout.
    EXPECT_TRUE(idle.ClosedWithoutData(20000));
    EXPECT_TRUE(half_hello.ClosedWithin(20000));
    ASSERT_TRUE(slow_body.Send("a=b&c"));
    EXPECT_EQ(testing_support::ParseReply(slow_body.ReadAll()).status, 200);
    Stop();
}

}  // namespace

namespace {

// The sign-in page against the real binary: a password with a letter outside ASCII, typed as
// UTF-8 into the page or a browser's login box, matches the file's code page; a script's Basic
// login reads, and changes only with its header; the session's cookie and sign-out.
TEST_F(Server, SmokeSignInPageSessionsAndPasswordsTypedAsUtf8) {
    using testing_support::BasicAuthorization;
    using testing_support::GetRequest;
    SetPassword("alice", "caf\xE9");  // "café" in the files' code page, 1252
    StartListening("SignIn=page\r\n", {});

    const auto page = Exchange(port_, GetRequest("/?action=mailbox&service=forward"));
    EXPECT_EQ(page.status, 200);
    EXPECT_NE(page.body.find("name=\"next\" value=\"/?action=mailbox&amp;service=forward\""),
              std::string::npos)
        << page.body;
    const auto sign_in = [this](std::string_view password) {
        const std::string form = "next=%2F%3Faction%3Dmailbox&user=alice&password=" + std::string(password);
        return Exchange(port_,
                        "POST /signin HTTP/1.0\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                        "Content-Length: " +
                            std::to_string(form.size()) + "\r\n\r\n" + form);
    };
    EXPECT_EQ(sign_in("cafe").status, 200) << "a wrong password shows the form again";
    const auto in = sign_in("caf%C3%A9");
    ASSERT_EQ(in.status, 303) << in.raw;
    EXPECT_EQ(in.Header("Location"), "/?action=mailbox");
    std::string session;
    for (const std::string& line : in.headers) {
        if (line.starts_with("Set-Cookie: corvane_session=")) session = line.substr(12, line.find(';') - 12);
    }
    ASSERT_EQ(session.size(), std::string("corvane_session=").size() + 64) << in.raw;
    const std::string cookie = "Cookie: " + session + "\r\n";
    EXPECT_NE(Exchange(port_, GetRequest("/?action=mailbox&service=forward", cookie))
                  .body.find("name=\"formtoken\""),
              std::string::npos);

    // Basic credentials as UTF-8 and in the code page; a change needs the script's header.
    for (const std::string password : {"caf\xC3\xA9", "caf\xE9"}) {
        SCOPED_TRACE(password);
        const std::string basic = BasicAuthorization("alice", password);
        EXPECT_EQ(Exchange(port_, GetRequest("/?action=mailbox&service=forward", basic)).status, 200);
        EXPECT_EQ(
            Exchange(port_, GetRequest("/?action=mailbox&service=removelock&remove=lock", basic)).status,
            403);
        EXPECT_EQ(Exchange(port_, GetRequest("/?action=mailbox&service=removelock&remove=lock",
                                             basic + "X-Requested-With: script\r\n"))
                      .status,
                  200);
    }

    // Signed out, the cookie is worth nothing.
    EXPECT_EQ(Exchange(port_, GetRequest("/logout", cookie)).status, 200);
    EXPECT_NE(
        Exchange(port_, GetRequest("/?action=mailbox&service=forward", cookie)).body.find("<h1>Sign in</h1>"),
        std::string::npos);
    Stop();
}

}  // namespace
