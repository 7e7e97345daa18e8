// The program's command line: the service options on a system without a service control manager.
#include <gtest/gtest.h>

#include "support/server_process.h"
#include "support/temp_dir.h"

namespace {

using testing_support::ServerProcess;

TEST(CommandLine, ServiceOptionsFailWithoutAServiceControlManager) {
    testing_support::TempDir dir;
    const std::string no_manager = "There is no service control manager on this system.";
    const struct {
        const char* option;
        std::string error;
    } cases[] = {
        {"--install-service",
         "Service \"HTTPServerForCorvane\" failed to install with error: \"" + no_manager + "\""},
        {"--uninstall-service",
         "Service \"HTTPServerForCorvane\" failed to uninstall with error: \"" + no_manager + "\""},
        {"--start-service", "Failed to open service manager. Error message is " + no_manager},
        {"--stop-service", "Failed to open service manager. Error message is " + no_manager},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        ServerProcess server;
        ASSERT_TRUE(server.Start({c.option}, dir.str()));
        EXPECT_EQ(server.WaitForExit(), 1);
        EXPECT_EQ(server.ErrorLines(), std::vector<std::string>{c.error});
        EXPECT_TRUE(server.OutputLines().empty());
    }
}

TEST(CommandLine, AServiceOptionComesAlone) {
    testing_support::TempDir dir;
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--install-service", "--port", "8080"}, dir.str()));
    EXPECT_EQ(server.WaitForExit(), 2);
    ASSERT_FALSE(server.ErrorLines().empty());
    EXPECT_EQ(server.ErrorLines().front(),
              "corvane-http: a service option comes alone (--install-service takes --config and --account)");
}

}  // namespace
