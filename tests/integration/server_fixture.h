// The server binary on a working copy of the demo installation with a web root and an http.ini of
// its own, driven over loopback and through its console; and the same with a certificate for HTTPS.
#pragma once

#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"
#include "support/tls_client.h"

namespace integration_testing {

using testing_support::Exchange;
using testing_support::Get;
using testing_support::ServerProcess;
using testing_support::TempDir;

// A working copy of the demo installation, a web root and an http.ini, all in a folder of their own.
class Server : public ::testing::Test {
protected:
    Server() {
        std::filesystem::copy(testing_support::SourcePath("demo"), dir_.path() / "corvane",
                              std::filesystem::copy_options::recursive);
        dir_.Write("web/index.html", "<html>demo home</html>");
        dir_.Write("web/template.html", "<html><title>admin</title>\r\n<!--## page ##-->\r\n</html>");
        dir_.Write("web/usermbox.html", "<html><title>owner</title>\r\n<!--## page ##-->\r\n</html>");
        dir_.Write("web/up.gif", "GIF89a");
        dir_.Write("outside.txt", "not served");
    }

    void SetPassword(std::string_view mailbox, std::string_view password) const {
        dir_.Write("corvane/MAIL/" + std::string(mailbox) + "/PASSWD.CV",
                   "# Corvane User Information File\r\nPOP3_access: " + std::string(password) +
                       "\r\nAPOP_secret: \r\n");
    }

    std::string Path(std::string_view relative) const {
        return ServerProcess::ServerPath((dir_.path() / relative).string());
    }

    // The usual http.ini: the demo as Corvane, the web root, the test's port, Autostart on, and
    // the browser's login box unless extra (whose lines come first and win) says SignIn=page.
    std::string Ini(std::string_view extra = "") const {
        return "[Defaults]\r\nBindPort=" + std::to_string(port_) +
               "\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nWebRoot=" + Path("web") +
               "\r\nCorvDir=" + Path("corvane") + "\r\n" + std::string(extra) + "SignIn=basic\r\n";
    }

    void StartWith(const std::string& ini, std::vector<std::string> arguments = {"--no-auth"}) {
        dir_.Write("http.ini", ini);
        arguments.insert(arguments.begin(), {"--config", Path("http.ini")});
        ASSERT_TRUE(server_.Start(arguments, dir_.str()));
    }

    // Starts with the usual http.ini and waits until the server listens.
    void StartListening(std::string_view extra_ini = "", std::vector<std::string> arguments = {"--no-auth"}) {
        StartWith(Ini(extra_ini), std::move(arguments));
        ASSERT_TRUE(server_.WaitForLineStartingWith("[request] Listening for HTTP connections on "))
            << Dump();
    }

    // Stops the server as the operator would: Ctrl-C natively, "quit" under Wine.
    void Stop() {
        if (ServerProcess::UnderWine()) {
            server_.SendInput("quit\n");
        } else {
            server_.Signal(SIGINT);
        }
        EXPECT_EQ(server_.WaitForExit(), 0);
    }

    std::string Dump() const {
        std::string all;
        for (const auto& line : server_.OutputLines())
            all += "out: " + line + "\n";
        for (const auto& line : server_.ErrorLines())
            all += "err: " + line + "\n";
        return all;
    }

    TempDir dir_;
    int port_ = testing_support::FreeLoopbackPort();
    ServerProcess server_;
};

class Https : public Server {
protected:
    // The usual http.ini with a TLS port and the certificate's files named beside it.
    std::string TlsIni(std::string_view extra = "") const {
        return Ini("TLSPort=" + std::to_string(tls_port_) +
                   "\r\nTLSCertificate=server.crt\r\nTLSKey=server.key\r\n" + std::string(extra));
    }
    std::string Listening() const {
        return "[request] Listening for HTTPS connections on 127.0.0.1:" + std::to_string(tls_port_);
    }
    testing_support::HttpReply TlsGet(std::string_view target) const {
        return testing_support::ParseReply(testing_support::TlsExchange(
            tls_port_, certificate_.certificate_pem, "GET " + std::string(target) + " HTTP/1.0\r\n\r\n"));
    }
    int tls_port_ = testing_support::FreeLoopbackPort();
    testing_support::TestCertificate certificate_ = testing_support::MakeTestCertificate(dir_.path());
};

}  // namespace integration_testing
