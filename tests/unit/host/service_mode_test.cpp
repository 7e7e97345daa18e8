#include "host/service_mode.h"

#include <gtest/gtest.h>

#include <filesystem>
#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#endif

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
    using Event = std::pair<host::ServiceEvent, Lines>;
    using Events = std::vector<Event>;

    ServiceRun() { dir_.MakeFolder("bin/web"); }

    std::string Path(std::string_view relative) const { return (dir_.path() / relative).string(); }

    // Serves with these lines of http.ini (Autostart off: the service activates regardless), which
    // win over the usual ones; check runs while the service waits for its quit message. Returns
    // the service-specific exit code.
    int Serve(std::string_view ini_lines, const std::function<void()>& check) {
        dir_.Write("bin/http.ini",
                   "[Defaults]\r\n" + std::string(ini_lines) +
                       "Autostart=0\r\nBindIP=127.0.0.1\r\nBindPort=" + std::to_string(port_) + "\r\n");
        return ServeWith("", check);
    }
    int ServeWith(const std::string& http_ini_path, const std::function<void()>& check) {
        events_.clear();
        host::HostSetup setup;
        setup.services.registry = std::make_shared<testing_support::FakeRegistry>();
        setup.services.service_manager = std::make_shared<FakeServiceManager>();
        setup.executable_path = Path("bin/corvane-http");
        setup.http_ini_path = http_ini_path;
        const host::ServiceEventLog log = [this](host::ServiceEvent event, const Lines& strings) {
            events_.emplace_back(event, strings);
        };
        const host::OperatorMessages messages = host::ServiceMessages(log);
        setup.show_information = messages.information;
        setup.show_error = messages.error;
        thread_.while_serving = check;
        return host::ServeAsService(std::move(setup), thread_, log);
    }

    testing_support::TempDir dir_;
    int port_ = testing_support::FreeLoopbackPort();
    testing_support::FakeServiceThread thread_;
    Events events_;
};

using host::ServiceEvent;

TEST_F(ServiceRun, ServesUntilTheQuitMessageThenFreesThePort) {
    std::string page;
    EXPECT_EQ(Serve("", [&] { page = testing_support::Get(port_, "/").body; }), 0);
    EXPECT_NE(page.find("<h1>Sign in</h1>"), std::string::npos) << "it listened, authentication on";
    EXPECT_EQ(thread_.running_reports, 1) << "reported running once it listened";
    EXPECT_EQ(thread_.waits, 1);
    EXPECT_EQ(events_, (Events{{ServiceEvent::kStarted, {"127.0.0.1:" + std::to_string(port_) + " (HTTP)"}},
                               {ServiceEvent::kStopped, {}}}));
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
        Event event;
        host::ServingFailure failure;
    };
    const Case cases[] = {
        {"WebRoot=" + Path("missing") + "\r\n",
         {ServiceEvent::kWebRootMissing, {Path("missing"), (dir_.path() / "bin" / "http.ini").string()}},
         host::ServingFailure::kWebRootMissing},
        {"",
         {ServiceEvent::kListeningFailed,
          {"127.0.0.1:" + std::to_string(port_),
           testing_support::AddressInUseCode(testing_support::kWindowsProgram)}},
         host::ServingFailure::kCannotListen},
        {"BindIP=127.0.0.l\r\n",
         {ServiceEvent::kError, {"BindIP 127.0.0.l is not an IPv4 address: nothing listens."}},
         host::ServingFailure::kBadBindAddress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        thread_.waits = 0;
        EXPECT_EQ(Serve(c.ini, [] {}), static_cast<int>(c.failure));
        EXPECT_EQ(events_, Events{c.event});
        EXPECT_EQ(thread_.waits, 0) << "it does not wait for a stop";
        EXPECT_EQ(thread_.running_reports, 0);
    }
}

// With TLSPort set, HTTPS is part of serving: a certificate that cannot be read stops the service.
TEST_F(ServiceRun, SaysWhenHttpsDidNotStart) {
    const int tls_port = testing_support::FreeLoopbackPort();
    EXPECT_EQ(Serve("TLSPort=" + std::to_string(tls_port) +
                        "\r\nTLSCertificate=missing.pem\r\nTLSKey=missing.pem\r\n",
                    [] {}),
              static_cast<int>(host::ServingFailure::kHttpsNotStarted));
    ASSERT_EQ(events_.size(), 1u);
    EXPECT_EQ(events_[0].first, ServiceEvent::kHttpsNotStarted);
    ASSERT_EQ(events_[0].second.size(), 1u);
    EXPECT_TRUE(
        events_[0].second[0].starts_with("HTTPS not started: TLSCertificate missing.pem cannot be read."))
        << events_[0].second[0];
    EXPECT_EQ(thread_.running_reports, 0);
}

#ifdef _WIN32
TEST_F(ServiceRun, SaysWhenTheSettingsAreThereButCannotBeRead) {
    // Held open by another program that shares it with no one.
    dir_.Write("bin/locked.ini", "[Defaults]\r\n");
    const std::string locked = (dir_.path() / "bin" / "locked.ini").string();
    const int holder = _sopen(locked.c_str(), _O_RDWR, _SH_DENYRW);
    ASSERT_GE(holder, 0);
    ServeWith(locked, [] {});
    _close(holder);
    ASSERT_FALSE(events_.empty());
    EXPECT_EQ(events_[0].first, ServiceEvent::kSettingsNotReadable);
    ASSERT_EQ(events_[0].second.size(), 2u);
    EXPECT_EQ(events_[0].second[0], locked);
}
#endif

}  // namespace
