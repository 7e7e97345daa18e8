// A server that cannot serve as its settings ask says why and ends with a status that systemd and
// scripts can act on, instead of running on as if it served: a port that cannot be bound, a web
// root that is missing, a BindIP that is no address, HTTPS that cannot start, settings that cannot
// be read. And settings files as editors save them, non-ASCII paths and all.
#include <gtest/gtest.h>

#include <filesystem>

#include "server_fixture.h"

namespace {

using integration_testing::Https;
using integration_testing::Server;
using testing_support::Get;
using testing_support::ServerProcess;

std::string DumpOf(const ServerProcess& server) {
    std::string all;
    for (const auto& line : server.OutputLines())
        all += "out: " + line + "\n";
    for (const auto& line : server.ErrorLines())
        all += "err: " + line + "\n";
    return all;
}

bool SaysItListens(const ServerProcess& server) {
    for (const auto& line : server.OutputLines())
        if (line.starts_with("[request] Listening for ")) return true;
    return false;
}

TEST_F(Server, SmokeAListenerThatCannotStartIsSaidAndEndsTheServerWithStatus3) {
    const testing_support::ListeningSocket holder(port_);  // another program's, on the same port
    ASSERT_TRUE(holder.listening());
    const std::string defaults = "[Defaults]\r\nBindPort=" + std::to_string(port_) +
                                 "\r\nAutostart=1\r\nWebRoot=" + Path("web") +
                                 "\r\nCorvDir=" + Path("corvane") + "\r\n";
    const struct {
        const char* name;
        std::string ini;
        std::vector<std::string> arguments;
        std::string line;
    } cases[] = {
        {"the port in use",
         Ini(),
         {},
         "Cannot listen for HTTP connections on 127.0.0.1:" + std::to_string(port_) +
             ": address already in use (error " +
             testing_support::AddressInUseCode(ServerProcess::UnderWine()) + ")."},
        {"a web root that does not exist",
         Ini(),
         {"--root", Path("no-web")},
         "Web root folder (" + Path("no-web") + ") not found."},
        // Not every address instead, as a typo once gave.
        {"a BindIP with a typo",
         "[Defaults]\r\nBindIP=127.0.0.l\r\n" + defaults.substr(12),
         {},
         "BindIP 127.0.0.l is not an IPv4 address: nothing listens."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server;
        dir_.Write("http.ini", c.ini);
        std::vector<std::string> arguments = {"--config", Path("http.ini"), "--no-auth"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ASSERT_TRUE(server.Start(arguments, dir_.str()));
        EXPECT_EQ(server.WaitForExit(std::chrono::seconds(30)), 3);
        EXPECT_TRUE(server.WaitForLine([&](std::string_view line) { return line == "[request] " + c.line; }))
            << DumpOf(server);
        EXPECT_TRUE(server.WaitForLine([&](std::string_view line) { return line == c.line; },
                                       std::chrono::seconds(5), true));
        EXPECT_FALSE(SaysItListens(server));
    }
}

TEST_F(Server, SmokeASettingsFileThatDoesNotExistEndsTheServerWithStatus2) {
    ASSERT_TRUE(server_.Start({"--config", Path("no-such.ini"), "--activate"}, dir_.str()));
    EXPECT_EQ(server_.WaitForExit(std::chrono::seconds(30)), 2);
    EXPECT_TRUE(server_.WaitForLine(
        [&](std::string_view line) {
            return line == "The settings file " + Path("no-such.ini") + " does not exist.";
        },
        std::chrono::seconds(5), true))
        << Dump();
    EXPECT_FALSE(SaysItListens(server_));
}

// Typed into a console where somebody watches, a failed activation is said and the console waits
// for the next command.
TEST_F(Server, AnActivateThatCannotListenIsSaidAndTheConsoleGoesOn) {
    const testing_support::ListeningSocket holder(port_);
    StartWith("[Defaults]\r\nBindPort=" + std::to_string(port_) +
              "\r\nAutostart=0\r\nWebRoot=" + Path("web") + "\r\n");
    server_.SendInput("activate\n");
    EXPECT_TRUE(server_.WaitForLineStartingWith(
        "Cannot listen for HTTP connections on 127.0.0.1:", std::chrono::seconds(30), true))
        << Dump();
    Stop();
}

// A garbled file is read as far as it goes, as Windows reads profile files.
TEST_F(Server, ABrokenConfigurationMeansDefaults) {
    dir_.Write("broken.ini",
               std::string("\xff\xfe[Defaults\r\nBindPort=\r\n=\r\n[\r\nAutostart\r\n\0\0", 44));
    ASSERT_TRUE(server_.Start({"--config", Path("broken.ini")}, dir_.str()));
    EXPECT_TRUE(server_.WaitForLineStartingWith("[session] Host is: ")) << Dump();
    EXPECT_TRUE(server_.WaitForLineStartingWith("Not listening.", std::chrono::seconds(30), true)) << Dump();
    Stop();
}

// UTF-16 as Notepad writes it, from UTF-8 text of the Basic Multilingual Plane.
std::string Utf16(std::string_view utf8, bool big_endian) {
    std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
    for (std::size_t i = 0; i < utf8.size();) {
        const auto lead = static_cast<unsigned char>(utf8[i]);
        const int length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : 3;
        unsigned code = length == 1 ? lead : length == 2 ? lead & 0x1F : lead & 0x0F;
        for (int k = 1; k < length; ++k)
            code = code << 6 | (static_cast<unsigned char>(utf8[i + static_cast<std::size_t>(k)]) & 0x3F);
        i += static_cast<std::size_t>(length);
        const char high = static_cast<char>(code >> 8);
        const char low = static_cast<char>(code & 0xFF);
        out += big_endian ? std::string{high, low} : std::string{low, high};
    }
    return out;
}

// A web root whose name is not ASCII, from http.ini in each form an editor saves: the server
// serves from it.
TEST_F(Server, SmokeHttpIniInUtf8OrUtf16NamesAWebRootBeyondAscii) {
    const auto folder = dir_.path() / std::filesystem::path(u8"B\u00FCro web");
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(dir_.path() / "web" / "index.html", folder / "index.html");
    const std::string utf8 = "[Defaults]\r\nBindPort=" + std::to_string(port_) +
                             "\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nWebRoot=" + Path("B\xC3\xBCro web") +
                             "\r\nCorvDir=" + Path("corvane") + "\r\n";
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"UTF-8 with its mark right before [Defaults]", "\xEF\xBB\xBF" + utf8},
        {"UTF-8 without a mark", utf8},
        {"UTF-16 LE", Utf16(utf8, false)},
        {"UTF-16 BE", Utf16(utf8, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ServerProcess server;
        dir_.Write("http.ini", c.file);
        ASSERT_TRUE(server.Start({"--config", Path("http.ini"), "--no-auth"}, dir_.str()));
        ASSERT_TRUE(server.WaitForLineStartingWith("[request] Listening for HTTP connections on "))
            << DumpOf(server);
        EXPECT_EQ(Get(port_, "/").body, "<html>demo home</html>");
        server.SendInput("quit\n");
        EXPECT_EQ(server.WaitForExit(), 0);
    }
}

// With TLSPort set, HTTPS is part of what the settings ask for: when it cannot start, nothing
// listens, plain HTTP neither, and the server ends with status 3.
TEST_F(Https, SmokeHttpsThatCannotStartEndsTheServerWithStatus3) {
    // An RSA key: a system whose CNG cannot import keys (Wine) takes RSA keys only.
    testing_support::MakeTestCertificate(dir_.path(), "server", testing_support::KeyKind::kRsa);
    testing_support::MakeTestCertificate(dir_.path(), "other", testing_support::KeyKind::kRsa);
    const testing_support::ListeningSocket tls_holder(tls_port_);
    ASSERT_TRUE(tls_holder.listening());
    const std::string pair = "TLSCertificate=server.crt\r\nTLSKey=server.key\r\n";
    struct Case {
        std::string ini;
        std::string line;
    };
    std::vector<Case> cases = {
        {pair, "Cannot listen for HTTPS connections on 127.0.0.1:" + std::to_string(tls_port_) +
                   ": address already in use (error " +
                   testing_support::AddressInUseCode(ServerProcess::UnderWine()) + ")."},
        {"TLSCertificate=server.crt\r\nTLSKey=other.key\r\n",
         "HTTPS not started: TLSKey is not the key of the certificate in TLSCertificate"},
        {"TLSCertificate=missing.crt\r\nTLSKey=server.key\r\n",
         "HTTPS not started: TLSCertificate missing.crt cannot be read."},
        // Redirected to an HTTPS that does not listen, plain HTTP would send every client nowhere.
        {"TLSCertificate=missing.crt\r\nTLSKey=server.key\r\nRedirectToTLS=1\r\n",
         "HTTPS not started: TLSCertificate missing.crt cannot be read."},
    };
    if (ServerProcess::UnderWine()) {
        cases.push_back(
            {"TLSCertificateThumbprint=00 11 22 33 44 55 66 77 88 99 aa bb cc dd ee ff 00 11 22 33\r\n",
             "HTTPS not started: The local machine's certificate store (MY) has no certificate with "
             "the thumbprint 00112233445566778899aabbccddeeff00112233"});
    } else {
        cases.push_back(
            {"", "HTTPS not started: HTTPS needs TLSCertificate and TLSKey (PEM files) on this system"});
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        // The port in use is the first case's only.
        const int port = &c == &cases.front() ? tls_port_ : testing_support::FreeLoopbackPort();
        ServerProcess server;
        dir_.Write("http.ini", Ini("TLSPort=" + std::to_string(port) + "\r\n" + c.ini));
        ASSERT_TRUE(server.Start({"--config", Path("http.ini"), "--no-auth"}, dir_.str()));
        EXPECT_EQ(server.WaitForExit(std::chrono::seconds(30)), 3);
        // The system's own words may follow.
        EXPECT_TRUE(server.WaitForLineStartingWith("[request] " + c.line)) << DumpOf(server);
        EXPECT_FALSE(SaysItListens(server));
    }
}

}  // namespace
