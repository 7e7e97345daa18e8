#include "host/service_mode.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/sockets.h"
#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using host::StartMode;
using testing_support::FakeServiceManager;

TEST(StartMode, TheServiceOnlyWhenTheManagerStartedUsOrTheSystemAccountFindsItInstalled) {
    struct Case {
        const char* name;
        bool system_account;
        bool installed;
        bool started_this_process;
        StartMode mode;
    };
    const Case cases[] = {
        {"a user's start", false, false, false, StartMode::kInteractive},
        {"a user's start while the service is installed", false, true, false, StartMode::kInteractive},
        {"the manager's start where every token looks alike (Wine)", false, true, true, StartMode::kService},
        {"the manager's start in the system account", true, true, true, StartMode::kService},
        {"the system account, installed, the manager's status not (yet) ours", true, true, false,
         StartMode::kService},
        {"the system account without the service", true, false, false, StartMode::kEnd},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeServiceManager services;
        if (c.installed)
            services.services["HTTPServerForCorvane"].started_this_process = c.started_this_process;
        EXPECT_EQ(host::DecideStartMode(c.system_account, services), c.mode);
    }
}

TEST(StartMode, AnotherServiceStartedByTheManagerIsNotOurs) {
    FakeServiceManager services;
    services.services["HTTPServerForCorvane"];
    services.services["CorvaneMail"].started_this_process = true;
    EXPECT_EQ(host::DecideStartMode(false, services), StartMode::kInteractive);
}

#ifndef _WIN32
TEST(StartMode, APosixProcessIsNeverTheSystemAccount) {
    EXPECT_FALSE(host::IsSystemAccount());
}
#endif

// The service's run on a fake service thread: a program folder with its http.ini and a web root.
class ServiceRun : public ::testing::Test {
protected:
    ServiceRun() { dir_.MakeFolder("bin/web"); }

    std::string Path(std::string_view relative) const { return (dir_.path() / relative).string(); }

    // Serves with these lines of http.ini (Autostart off: the service activates regardless), which
    // win over the usual ones; check runs while the service waits for its quit message. Returns
    // the service-specific exit code.
    int Serve(std::string_view ini_lines, const std::function<void()>& check) {
        dir_.Write("bin/http.ini",
                   "[Defaults]\r\n" + std::string(ini_lines) +
                       "Autostart=0\r\nBindIP=127.0.0.1\r\nBindPort=" + std::to_string(port_) + "\r\n");
        host::HostSetup setup;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.services.service_manager = std::make_shared<FakeServiceManager>();
        setup.executable_path = Path("bin/corvane-http");
        setup.show_information = [this](std::string_view text) { informations_.emplace_back(text); };
        setup.show_error = [this](std::string_view text) { errors_.emplace_back(text); };
        thread_.while_serving = check;
        return host::ServeAsService(std::move(setup), thread_);
    }

    testing_support::TempDir dir_;
    int port_ = testing_support::FreeLoopbackPort();
    testing_support::FakeServiceThread thread_;
    Lines informations_;
    Lines errors_;
};

TEST_F(ServiceRun, ServesUntilTheQuitMessageThenFreesThePort) {
    int status = 0;
    EXPECT_EQ(Serve("", [&] { status = testing_support::Get(port_, "/").status; }), 0);
    EXPECT_EQ(status, 401) << "it listened, authentication on";
    EXPECT_EQ(thread_.running_reports, 1) << "reported running once it listened";
    EXPECT_EQ(thread_.waits, 1);
    EXPECT_EQ(informations_, Lines{"Starting service HTTPServerForCorvane"});
    EXPECT_TRUE(errors_.empty());
    EXPECT_FALSE(testing_support::RawConnection(port_).connected())
        << "shut down as the window's destruction does";
}

// A service that cannot serve stops at once with its reason as its exit code, so that the service
// manager shows it failed and its recovery actions apply; it never reports running.
TEST_F(ServiceRun, StopsWithItsReasonWhenItCannotServe) {
    const testing_support::ListeningSocket holder(port_);  // someone else holds the port
    ASSERT_TRUE(holder.listening());
    struct Case {
        std::string ini;
        std::string error;
        host::ServingFailure failure;
    };
    const Case cases[] = {
        {"WebRoot=" + Path("missing") + "\r\n", "Web root folder (" + Path("missing") + ") not found.",
         host::ServingFailure::kWebRootMissing},
        {"",
         "Cannot listen for HTTP connections on 127.0.0.1:" + std::to_string(port_) +
             ": address already in use (error 10048).",
         host::ServingFailure::kCannotListen},
        {"BindIP=127.0.0.l\r\n", "BindIP 127.0.0.l is not an IPv4 address: nothing listens.",
         host::ServingFailure::kBadBindAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        errors_.clear();
        thread_.waits = 0;
        EXPECT_EQ(Serve(c.ini, [] {}), static_cast<int>(c.failure));
        EXPECT_EQ(errors_, Lines{c.error});
        EXPECT_EQ(thread_.waits, 0) << "it does not wait for a stop";
        EXPECT_EQ(thread_.running_reports, 0);
    }
}

}  // namespace
