// docs/troubleshooting.md gives the server's words as it prints them: for each failure a reader
// may meet, the real server is made to fail so, and the line it prints on standard error (with
// this test's folder left off and its ports given as 8080 and 8443) must stand in the document,
// and the status it ends with in its table of exit statuses.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "documents.h"
#include "support/http_client.h"
#include "support/server_process.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ServerProcess;

fs::path Root() {
    return fs::path(testing_support::SourcePath("")).lexically_normal();
}

std::string Replaced(std::string text, const std::string& from, const std::string& to) {
    for (std::size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

TEST(DocsTroubleshooting, TheServersWordsAndStatusesAreTheOnesItPrints) {
    const auto documents = docs_testing::ReadDocuments(Root());
    const auto& doc = docs_testing::Find(documents, "docs/troubleshooting.md").document;
    std::string text = doc.prose;
    for (const auto& block : doc.code_blocks)
        for (const auto& line : block.lines)
            text += line + "\n";
    std::vector<std::string> statuses;
    for (const auto& table : doc.tables)
        if (!table.header.empty() && table.header[0] == "Status")
            for (const auto& row : table.rows)
                statuses.push_back(row[0]);

    const testing_support::TempDir dir;
    dir.Write("web/index.html", "<html></html>");
    const std::string folder = dir.str();
    const int port = testing_support::FreeLoopbackPort();
    const int tls_port = testing_support::FreeLoopbackPort();
    const testing_support::ListeningSocket holder(port);  // another program's
    ASSERT_TRUE(holder.listening());
    const std::string usual = "[Defaults]\nAutostart=1\nWebRoot=" + folder + "/web\nCorvDir=" + folder +
                              "/corvane\nBindPort=" + std::to_string(port) + "\n";
    const int free_port = testing_support::FreeLoopbackPort();
    const std::string on_free_port = "[Defaults]\nAutostart=1\nWebRoot=" + folder +
                                     "/web\nCorvDir=" + folder +
                                     "/corvane\nBindPort=" + std::to_string(free_port) + "\n";
    const struct {
        const char* failure;
        std::string ini;
        std::vector<std::string> arguments;
        std::string said;  // how the line begins
        int status;
    } cases[] = {
        {"the port in use", usual, {}, "Cannot listen for HTTP connections", 3},
        {"a BindIP that is no address", on_free_port + "BindIP=127.0.0.l\n", {}, "BindIP ", 3},
        {"a web root that does not exist",
         on_free_port,
         {"--root", folder + "/usr/share/corvane-http/web"},
         "Web root folder ",
         3},
        {"a certificate that cannot be read",
         on_free_port + "TLSPort=" + std::to_string(tls_port) +
             "\nTLSCertificate=server.crt\nTLSKey=server.key\n",
         {},
         "HTTPS not started: ",
         3},
        {"a settings file that does not exist",
         "",
         {"--config", folder + "/etc/corvane-http/http.ini"},
         "The settings file ",
         2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.failure);
        dir.Write("http.ini", c.ini);
        std::vector<std::string> arguments = {"--config", folder + "/http.ini", "--no-auth"};
        if (c.ini.empty()) arguments.clear();
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        ServerProcess server;
        ASSERT_TRUE(server.Start(arguments, folder));
        EXPECT_EQ(server.WaitForExit(std::chrono::seconds(30)), c.status);
        const auto line = server.WaitForLineStartingWith(c.said, std::chrono::seconds(5), true);
        ASSERT_TRUE(line) << "it did not say why";
        std::string as_documented = Replaced(*line, folder, "");
        as_documented = Replaced(as_documented, ":" + std::to_string(port), ":8080");
        as_documented = Replaced(as_documented, ":" + std::to_string(free_port), ":8080");
        as_documented = Replaced(as_documented, ":" + std::to_string(tls_port), ":8443");
        EXPECT_TRUE(text.find(as_documented) != std::string::npos)
            << "docs/troubleshooting.md does not give the words: " << as_documented;
        const bool listed =
            std::find(statuses.begin(), statuses.end(), std::to_string(c.status)) != statuses.end();
        EXPECT_TRUE(listed) << "the table of exit statuses lacks " << c.status;
    }
}

}  // namespace
