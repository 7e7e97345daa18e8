// The console listens at start when the command line asks it to, whatever Autostart says; and its
// help names the http.ini it would read.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/http_client.h"
#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::Get;
using testing_support::ServerProcess;
using testing_support::TempDir;

std::string Dump(const ServerProcess& server) {
    std::string all;
    for (const auto& line : server.OutputLines())
        all += "out: " + line + "\n";
    for (const auto& line : server.ErrorLines())
        all += "err: " + line + "\n";
    return all;
}

TEST(Activation, SmokeThePortOrTheRootOnTheCommandLineListenAtOnce) {
    TempDir dir;
    dir.Write("web/hello.txt", "hello");
    const int port = testing_support::FreeLoopbackPort();
    const std::string p = std::to_string(port);
    const std::string web = ServerProcess::ServerPath((dir.path() / "web").string());
    // Corvane is not found, so nobody can log in: a listening server with logins on answers a
    // request without a session with the sign-in page.
    const std::string ini_port = "BindPort=" + p + "\r\n";
    const std::string ini_root = "WebRoot=" + web + "\r\n";
    constexpr int kSignInPage = 0;  // 200 with the sign-in page
    const struct {
        const char* name;
        std::string ini;  // the Defaults section of the file --config names; none when empty
        std::vector<std::string> arguments;
        int status;  // of GET /hello.txt; -1: nothing listens
    } cases[] = {
        {"the port and the root alone", "", {"--port", p, "--root", "web"}, kSignInPage},
        {"the port and the root, logins off", "", {"--port", p, "--root", "web", "--no-auth"}, 200},
        {"the port, Autostart=0", "Autostart=0\r\n" + ini_root, {"--port", p, "--no-auth"}, 200},
        {"the root, Autostart=0", "Autostart=0\r\n" + ini_port, {"--root", web, "--no-auth"}, 200},
        {"--activate, Autostart=0", "Autostart=0\r\n" + ini_port + ini_root, {"--activate"}, kSignInPage},
        {"--no-activate wins over the port and the root",
         "Autostart=0\r\n",
         {"--port", p, "--root", web, "--no-activate"},
         -1},
        {"--no-activate leaves Autostart=1 in force",
         "Autostart=1\r\n" + ini_port + ini_root,
         {"--no-activate"},
         kSignInPage},
        {"Autostart=1 alone", "Autostart=1\r\n" + ini_port + ini_root, {}, kSignInPage},
        {"Autostart=0 alone", "Autostart=0\r\n" + ini_port + ini_root, {}, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.arguments;
        if (!c.ini.empty()) {
            dir.Write("case.ini", "[Defaults]\r\n" + c.ini);
            arguments.insert(arguments.begin(),
                             {"--config", ServerProcess::ServerPath((dir.path() / "case.ini").string())});
        }
        ServerProcess server;
        ASSERT_TRUE(server.Start(arguments, dir.str()));
        if (c.status == -1) {
            EXPECT_TRUE(server.WaitForLineStartingWith("Not listening.", std::chrono::seconds(30), true))
                << Dump(server);
        } else {
            EXPECT_TRUE(
                server.WaitForLineStartingWith("[request] Listening for HTTP connections on 127.0.0.1:" + p))
                << Dump(server);
        }
        const auto reply = Get(port, "/hello.txt");
        if (c.status == kSignInPage) {
            EXPECT_EQ(reply.status, 200) << Dump(server);
            EXPECT_NE(reply.body.find("<h1>Sign in</h1>"), std::string::npos) << reply.body;
        } else {
            EXPECT_EQ(reply.status, c.status) << Dump(server);
        }
        if (c.status == 200) {
            EXPECT_EQ(reply.body, "hello");
        }
        server.SendInput("quit\n");
        EXPECT_EQ(server.WaitForExit(), 0);
    }
}

// The program copied into a folder of its own, so that a test can put an http.ini beside it.
TEST(Activation, HelpNamesTheHttpIniTheseOptionsWouldRead) {
    if (ServerProcess::UnderWine()) GTEST_SKIP() << "the copy runs natively";
    TempDir dir;
    const auto program = dir.path() / "bin" / "corvane-http";
    std::filesystem::create_directories(program.parent_path());
    std::filesystem::copy_file(CORVANE_SERVER_BINARY, program);
    const std::string not_found = " (not found: every key at its default)";
    const auto settings_line = [&](const std::vector<std::string>& arguments) -> std::string {
        ServerProcess help;
        if (!help.StartProgram(program.string(), arguments, dir.str())) return "not started";
        EXPECT_EQ(help.WaitForExit(), 0);
        for (const auto& line : help.OutputLines())
            if (line.starts_with("Settings: ")) return line;
        return "no settings line in:\n" + Dump(help);
    };

    const std::string system = CORVANE_HTTP_SYSTEM_INI;
    EXPECT_EQ(settings_line({"--help"}),
              "Settings: " + system + (std::filesystem::exists(system) ? "" : not_found));
    dir.Write("bin/http.ini", "[Defaults]\r\n");
    EXPECT_EQ(settings_line({"--help"}), "Settings: " + (dir.path() / "bin/http.ini").string());
    // A relative name is the working folder's.
    EXPECT_EQ(settings_line({"--config", "other.ini", "-h"}),
              "Settings: " + (dir.path() / "other.ini").string() + not_found);
    dir.Write("other.ini", "[Defaults]\r\n");
    EXPECT_EQ(settings_line({"--port", "1", "--config", "other.ini", "--help"}),
              "Settings: " + (dir.path() / "other.ini").string());
}

}  // namespace
