// The server binary and the stand-in for Corvane on a working copy of the demo installation.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <thread>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace integration_testing {

using testing_support::BasicAuthorization;
using testing_support::Exchange;
using testing_support::ServerProcess;

class WithStandin : public ::testing::Test {
protected:
    WithStandin() {
        std::filesystem::copy(testing_support::SourcePath("demo"), corvane_,
                              std::filesystem::copy_options::recursive);
        dir_.Write("corvane/MAIL/Admin/PASSWD.CV", "POP3_access: adminpw\r\n");
        dir_.Write("corvane/MAIL/alice/PASSWD.CV", "POP3_access: alicepw\r\n");
        dir_.Write("corvane/maiser.pw", "maiserpw\r\n");
        // The server writes the stand-in's alias file while the pipe is down, as run.sh sets up.
        std::string ini = testing_support::ReadWholeFile(corvane_ / "corvane.ini");
        ini.replace(ini.find("[Corvane]\r\n"), 11,
                    "[Corvane]\r\naliasfile : " + (corvane_ / "ALIAS.DAT").string() + "\r\n");
        ini += "[Maiser]\r\nAdmin_Passwords : " + (corvane_ / "maiser.pw").string() + "\r\n";
        dir_.Write("corvane/corvane.ini", ini);
        // Both programs find the pipe through this folder.
        setenv("CORVANE_PIPE_DIR", (dir_.path() / "pipes").c_str(), 1);
        dir_.Write("http.ini", "[Defaults]\r\nBindPort=" + std::to_string(port_) +
                                   "\r\nAutostart=1\r\nWebRoot=" + testing_support::SourcePath("web") +
                                   "\r\nCorvDir=" + corvane_.string() +
                                   "\r\nModulePauseControl=1\r\nSignIn=basic\r\n");
    }
    ~WithStandin() override {
        // A stand-in started by the loader runs detached; the shutdown command ends it.
        if (detached_) Page("control=exit");
        unsetenv("CORVANE_PIPE_DIR");
    }

    void StartStandin(std::vector<std::string> options = {}) {
        options.insert(options.begin(), {corvane_.string(), "--frame-window", "4242"});
        ASSERT_TRUE(standin_.StartProgram(CORVANE_STANDIN_BINARY, options, dir_.str()));
        ASSERT_TRUE(standin_.WaitForLineStartingWith("Listening on "));
    }

    // Without Corvane the server only waits for its listener.
    void StartServer(bool with_corvane = true) { StartServer(server_, with_corvane); }
    void StartServer(ServerProcess& server, bool with_corvane) {
        ASSERT_TRUE(server.Start({"--config", (dir_.path() / "http.ini").string()}, dir_.str()));
        ASSERT_TRUE(server.WaitForLineStartingWith("[request] Listening for HTTP connections on "));
        if (!with_corvane) return;
        ASSERT_TRUE(WaitConnected());
        ASSERT_TRUE(WaitUntilUp());
    }

    // The frame window, and with it the state "up", comes with the first reply after connecting.
    bool WaitUntilUp() {
        for (int i = 0; i < 100; ++i) {
            if (Page("action=tools&statusicon=1").find("<Img src=up.gif") != std::string::npos) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(30));
        }
        return false;
    }

    bool WaitConnected(int times = 1) {
        return server_.WaitForLineCount("[session] demo.corvane.test: Connected.", times);
    }

    // The administrator's request as a script sends it: with Basic credentials and X-Requested-With.
    std::string Page(std::string_view query) { return Post(query, "Admin", kScript).body; }
    static constexpr std::string_view kScript = "X-Requested-With: test\r\n";

    // A form sent by the user, with the header lines given (each ended by CR LF).
    testing_support::HttpReply Post(std::string_view query, std::string_view user = "Admin",
                                    std::string_view headers = "") {
        const std::string password = user == "Admin" ? "adminpw" : "alicepw";
        return Exchange(port_, "POST / HTTP/1.0\r\n" + BasicAuthorization(user, password) +
                                   std::string(headers) + "Content-Length: " + std::to_string(query.size()) +
                                   "\r\n\r\n" + std::string(query));
    }

    // What the stand-in, reading the files as Corvane does, sees: "--show-mailbox NAME" or
    // "--show-aliases".
    std::string CorvaneSees(const std::string& what) const {
        std::string output;
        const std::string command =
            std::string("'") + CORVANE_STANDIN_BINARY + "' '" + corvane_.string() + "' " + what;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            while (const std::size_t n = fread(buffer, 1, sizeof buffer, pipe))
                output.append(buffer, n);
            pclose(pipe);
        }
        return output;
    }

    testing_support::TempDir dir_;
    std::filesystem::path corvane_ = dir_.path() / "corvane";
    int port_ = testing_support::FreeLoopbackPort();
    ServerProcess standin_;
    ServerProcess server_;
    bool detached_ = false;
};

}  // namespace integration_testing
