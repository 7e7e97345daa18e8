// Our own service under the real service control manager: installed, started and stopped from
// the command line, by the manager and through the service menu; served over loopback; and what it
// does when it cannot serve.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

#include "host/main_window.h"
#include "platform/sockets.h"
#include "service_fixture.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using test_service::EventEntry;
using test_service::ProgramRun;
using test_service::ServiceState;

constexpr const char* kName = "HTTPServerForCorvane";
constexpr const char* kKey = "SYSTEM\\CurrentControlSet\\Services\\HTTPServerForCorvane";
constexpr const char* kPage = "<html>served by the service</html>";
constexpr int kStopped = 1;
constexpr int kRunning = 4;
constexpr unsigned long kServiceExists = 1073;        // ERROR_SERVICE_EXISTS
constexpr unsigned long kServiceDoesNotExist = 1060;  // ERROR_SERVICE_DOES_NOT_EXIST
constexpr const char* kEventSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\HTTPServerForCorvane";
// The events' numbers as the program's message table has them.
constexpr unsigned long kStartedEvent = 0x40000001;
constexpr unsigned long kStoppedEvent = 0x40000002;
constexpr unsigned long kListeningFailedEvent = 0xC0000003;
constexpr unsigned long kWebRootMissingEvent = 0xC0000004;

Lines LinesOf(const std::string& text) {
    Lines lines;
    std::size_t start = 0;
    while (start < text.size()) {
        auto end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

std::string Describe(const ProgramRun& run) {
    return "status " + std::to_string(run.status) + "\nout: " + run.out + "\nerr: " + run.err;
}

// A copy of the program with its http.ini, a web root and the demo installation as Corvane, in a
// folder of its own; no service of ours before the test or after it.
class OwnService : public ::testing::Test {
protected:
    OwnService() {
        test_service::RemoveService(kName);
        std::filesystem::create_directories(exe_.parent_path());
        std::filesystem::copy_file(CORVANE_HTTP_EXE, exe_);
        std::filesystem::copy(testing_support::SourcePath("demo"), dir_.path() / "corvane",
                              std::filesystem::copy_options::recursive);
        dir_.Write("corvane/MAIL/Admin/PASSWD.CV",
                   "# Corvane User Information File\r\nPOP3_access: adminpw\r\nAPOP_secret: \r\n");
        dir_.Write("web/index.html", kPage);
        WriteIni("web");
    }
    ~OwnService() override { test_service::RemoveService(kName); }

    std::string Path(std::string_view relative) const { return (dir_.path() / relative).string(); }

    // Autostart stays off: a service activates all the same.
    void WriteIni(std::string_view web_root, std::string_view name = "bin/http.ini", int port = 0) const {
        dir_.Write(name, "[Defaults]\r\nBindPort=" + std::to_string(port ? port : port_) +
                             "\r\nBindIP=127.0.0.1\r\nAutostart=0\r\nWebRoot=" + Path(web_root) +
                             "\r\nCorvDir=" + Path("corvane") + "\\\r\n");
    }

    ProgramRun Run(const std::string& option, std::string_view input = "") const {
        return test_service::RunProgram(exe_.string(), {option}, input);
    }
    ProgramRun Run(const std::vector<std::string>& arguments) const {
        return test_service::RunProgram(exe_.string(), arguments);
    }

    // The page from the service, once it listens.
    testing_support::HttpReply Page() const {
        testing_support::HttpReply reply;
        for (int attempt = 0; attempt < 100 && reply.status == -1; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            reply = testing_support::Exchange(
                port_, testing_support::GetRequest("/index.html",
                                                   testing_support::BasicAuthorization("Admin", "adminpw")));
        }
        return reply;
    }

    // Waits until the event log holds the entry (its number and strings); the service writes it on
    // its own time.
    static bool Logged(unsigned long id, const Lines& strings, int count = 1) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto events = test_service::EventLog();
            if (!events) return false;
            int found = 0;
            for (const auto& entry : *events)
                found += entry.id == id && entry.strings == strings;
            if (found >= count) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    static std::string EventsText() {
        std::string all;
        for (const auto& entry : test_service::EventLog().value_or(std::vector<EventEntry>{})) {
            all += std::to_string(entry.id & 0xFFFF) + " (type " + std::to_string(entry.type) + "):";
            for (const auto& text : entry.strings)
                all += " [" + text + "]";
            all += "\n";
        }
        return all;
    }

    testing_support::TempDir dir_;
    std::filesystem::path exe_ = dir_.path() / "bin" / "corvane-http.exe";
    int port_ = testing_support::FreeLoopbackPort();
};

TEST_F(OwnService, InstallsWithItsIdentityAndDescriptionOnceAndUninstalls) {
    const ProgramRun installed = Run("--install-service");
    EXPECT_EQ(installed.status, 0) << Describe(installed);
    EXPECT_EQ(LinesOf(installed.out), Lines{"Service installed successfully"});
    const auto config = test_service::QueryConfig(kName);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->type, 0x10u) << "its own process, not interactive: services have no desktop";
    EXPECT_EQ(config->start_type, 2u) << "automatic";
    EXPECT_EQ(config->error_control, 0u) << "ignore";
    EXPECT_EQ(config->path, exe_.string()) << "the program without arguments";
    EXPECT_EQ(config->account, "LocalSystem");
    EXPECT_EQ(config->display_name, "Corvane web tools");
    EXPECT_EQ(test_service::MachineString(kKey, "Description"), "Web interface for the Corvane MTA");
    EXPECT_EQ(test_service::MachineString(kEventSourceKey, "EventMessageFile"), exe_.string())
        << "the event log finds its texts in the program";

    const ProgramRun again = Run("--install-service");
    EXPECT_EQ(again.status, 1) << Describe(again);
    EXPECT_EQ(LinesOf(again.err), Lines{"Service \"HTTPServerForCorvane\" failed to install with error: \"" +
                                        test_service::SystemText(kServiceExists) + "\""});
    EXPECT_EQ(again.out, "");

    const ProgramRun removed = Run("--uninstall-service");
    EXPECT_EQ(removed.status, 0) << Describe(removed);
    EXPECT_EQ(LinesOf(removed.out), Lines{"Service uninstalled successfully"});
    EXPECT_FALSE(test_service::QueryConfig(kName));
    EXPECT_FALSE(test_service::MachineString(kEventSourceKey, "EventMessageFile"));
}

TEST_F(OwnService, InstallsWithTheHttpIniAndTheAccountGiven) {
    // Only the named file: none beside the program.
    std::filesystem::remove((dir_.path() / "bin" / "http.ini").string());
    WriteIni("web", "settings/http.ini");
    const ProgramRun installed = Run({"--install-service", "--config", Path("settings\\http.ini"),
                                      "--account", "NT SERVICE\\HTTPServerForCorvane"});
    ASSERT_EQ(installed.status, 0) << Describe(installed);
    const auto config = test_service::QueryConfig(kName);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->account, "NT SERVICE\\HTTPServerForCorvane");
    EXPECT_EQ(config->path, exe_.string() + " --config " + Path("settings\\http.ini"));

    // Uninstalling what runs stops it first, and waits for it.
    ASSERT_EQ(Run("--start-service").status, 0);
    const auto page = Page();
    EXPECT_EQ(page.status, 200) << "it reads the http.ini it was given";
    const unsigned long process = test_service::ServiceProcess(kName);
    const ProgramRun removed = Run("--uninstall-service");
    EXPECT_EQ(removed.status, 0) << Describe(removed);
    EXPECT_EQ(LinesOf(removed.out), Lines{"Service uninstalled successfully"});
    EXPECT_TRUE(test_service::WaitForProcessEnd(process, 0)) << "it had ended before the command did";
    EXPECT_FALSE(test_service::QueryConfig(kName));
}

TEST_F(OwnService, ToolsSayWhenItIsNotInstalled) {
    const std::string missing = test_service::SystemText(kServiceDoesNotExist);
    const struct {
        const char* option;
        std::string error;
    } cases[] = {
        {"--uninstall-service",
         "Service \"HTTPServerForCorvane\" failed to uninstall with error: \"" + missing + "\""},
        {"--start-service", "Failed to open service HTTPServerForCorvane. Error message is " + missing},
        {"--stop-service", "Failed to open service HTTPServerForCorvane. Error message is " + missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.option);
        const ProgramRun run = Run(c.option);
        EXPECT_EQ(run.status, 1060) << Describe(run);
        EXPECT_EQ(LinesOf(run.err), Lines{c.error});
        EXPECT_EQ(run.out, "");
    }
}

TEST_F(OwnService, ServesWhenStartedFromTheCommandLineOrByTheManager) {
    ASSERT_EQ(Run("--install-service").status, 0);

    const ProgramRun started = Run("--start-service");
    EXPECT_EQ(started.status, 0) << Describe(started);
    EXPECT_EQ(LinesOf(started.out), Lines{"Service started successfully"});
    EXPECT_EQ(ServiceState(kName), kRunning);
    const unsigned long process = test_service::ServiceProcess(kName);
    const auto page = Page();
    EXPECT_EQ(page.status, 200) << page.raw;
    EXPECT_EQ(page.body, kPage);

    // A user who starts the same program meanwhile gets the interactive program, not the service.
    const int console_port = testing_support::FreeLoopbackPort();
    const ProgramRun console = test_service::RunProgram(
        exe_.string(), {"--console", "--port", std::to_string(console_port)}, "activate\nquit\n");
    EXPECT_EQ(console.status, 0) << Describe(console);
    EXPECT_NE(console.out.find("[request] Listening for HTTP connections on 127.0.0.1:" +
                               std::to_string(console_port)),
              std::string::npos)
        << Describe(console);
    EXPECT_EQ(ServiceState(kName), kRunning);
    EXPECT_EQ(test_service::ServiceProcess(kName), process);

    const ProgramRun stopped = Run("--stop-service");
    EXPECT_EQ(stopped.status, 0) << Describe(stopped);
    EXPECT_EQ(LinesOf(stopped.out), Lines{"Service stopped successfully"});
    EXPECT_EQ(ServiceState(kName), kStopped);
    EXPECT_TRUE(test_service::WaitForProcessEnd(process, 10000));

    // As net start and net stop ask it.
    ASSERT_TRUE(test_service::StartThroughManager(kName));
    EXPECT_TRUE(test_service::WaitForState(kName, kRunning, 20000));
    EXPECT_EQ(Page().status, 200);
    const unsigned long second = test_service::ServiceProcess(kName);
    ASSERT_TRUE(test_service::StopThroughManager(kName));
    EXPECT_TRUE(test_service::WaitForState(kName, kStopped, 20000));
    EXPECT_TRUE(test_service::WaitForProcessEnd(second, 10000));

    const Lines address{"127.0.0.1:" + std::to_string(port_) + " (HTTP)"};
    EXPECT_TRUE(Logged(kStartedEvent, address, 2)) << EventsText();
    EXPECT_TRUE(Logged(kStoppedEvent, {}, 2)) << EventsText();
    // As Event Viewer shows them, from the program's message table.
    const auto events = test_service::EventLog();
    ASSERT_TRUE(events && !events->empty());
    const auto started_event = std::find_if(
        events->begin(), events->end(), [](const EventEntry& entry) { return entry.id == kStartedEvent; });
    ASSERT_NE(started_event, events->end());
    EXPECT_EQ(started_event->type, 4) << "information";
    EXPECT_EQ(test_service::EventText(exe_.string(), *started_event),
              "Corvane web tools started. It listens on 127.0.0.1:" + std::to_string(port_) + " (HTTP).");
}

// A service that cannot serve stops at once with a service-specific exit code, which the manager
// shows as a failure (and its recovery actions act on); --start-service waits for it and says why.
TEST_F(OwnService, AServiceThatCannotServeStopsWithItsReasonAndItsStartSaysIt) {
    ASSERT_EQ(Run("--install-service").status, 0);
    // The port, taken before the service can have it.
    const testing_support::ListeningSocket holder(port_);
    ASSERT_TRUE(holder.listening());
    constexpr unsigned long kServiceSpecificError = 1066;  // ERROR_SERVICE_SPECIFIC_ERROR

    const struct {
        const char* name;
        std::string web_root;
        unsigned long event;
        Lines strings;
        unsigned long code;
        std::string reason;
    } cases[] = {
        {"a missing web root",
         "missing",
         kWebRootMissingEvent,
         {Path("missing"), (dir_.path() / "bin" / "http.ini").string()},
         4,
         "its web root folder does not exist"},
        {"a port already taken",
         "web",
         kListeningFailedEvent,
         {"127.0.0.1:" + std::to_string(port_), "10048"},
         3,
         "it cannot listen: its port is in use or cannot be bound"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteIni(c.web_root);
        const ProgramRun started = Run("--start-service");
        EXPECT_EQ(started.status, 1) << Describe(started);
        EXPECT_EQ(LinesOf(started.err),
                  Lines{"Service \"HTTPServerForCorvane\" stopped while starting: " + c.reason +
                        " (service-specific error " + std::to_string(c.code) +
                        "); the Application event log says more"})
            << Describe(started);
        EXPECT_EQ(started.out, "");
        EXPECT_EQ(ServiceState(kName), kStopped);
        const auto exit = test_service::ExitOf(kName);
        EXPECT_EQ(exit.win32, kServiceSpecificError);
        EXPECT_EQ(exit.service_specific, c.code);
        EXPECT_TRUE(Logged(c.event, c.strings)) << EventsText();
    }
}

struct MenuState {
    bool install, uninstall, start;
    bool operator==(const MenuState&) const = default;
};
std::ostream& operator<<(std::ostream& out, const MenuState& menu) {
    return out << "install " << menu.install << ", uninstall " << menu.uninstall << ", start " << menu.start;
}
MenuState MenuOf(const host::TfmHTTPServerMain& window) {
    return {window.Installservice1.Enabled, window.Uninstallservice1.Enabled, window.Startservice1.Enabled};
}

TEST_F(OwnService, MenuInstallsStartsAndUninstallsThroughTheManager) {
    // The window's own listener on a port of its own, which it gives up for the service.
    const int window_port = testing_support::FreeLoopbackPort();
    dir_.Write("window.ini", "[Defaults]\r\nBindPort=" + std::to_string(window_port) +
                                 "\r\nBindIP=127.0.0.1\r\nAutostart=1\r\nWebRoot=" + Path("web") + "\r\n");
    Lines informations;
    Lines errors;
    int ends = 0;
    auto open_window = [&] {
        host::HostSetup setup;
        setup.executable_path = exe_.string();
        setup.http_ini_path = Path("window.ini");
        setup.show_information = [&](std::string_view text) { informations.emplace_back(text); };
        setup.show_error = [&](std::string_view text) { errors.emplace_back(text); };
        setup.end_application = [&] { ++ends; };
        auto window = std::make_unique<host::TfmHTTPServerMain>(std::move(setup));
        window->FormCreate();
        return window;
    };

    {
        const auto window = open_window();
        EXPECT_EQ(MenuOf(*window), (MenuState{true, false, false}));
        EXPECT_TRUE(window->Installservice1Click());
        EXPECT_EQ(informations, Lines{"Service installed successfully"});
        EXPECT_EQ(MenuOf(*window), (MenuState{false, true, true}));
        const auto config = test_service::QueryConfig(kName);
        ASSERT_TRUE(config);
        EXPECT_EQ(config->path, exe_.string());
        EXPECT_EQ(test_service::MachineString(kKey, "Description"), "Web interface for the Corvane MTA");

        EXPECT_FALSE(window->Installservice1Click());
        EXPECT_EQ(errors, Lines{"Service \"HTTPServerForCorvane\" failed to install with error: \"" +
                                test_service::SystemText(kServiceExists) + "\""});
    }

    // The next start of the program finds the service installed.
    const auto window = open_window();
    EXPECT_EQ(MenuOf(*window), (MenuState{false, true, true}));
    ASSERT_TRUE(window->cbActive.Checked);
    EXPECT_NE(testing_support::Get(window_port, "/").body.find("<h1>Sign in</h1>"), std::string::npos);

    EXPECT_TRUE(window->Startservice1Click());
    EXPECT_EQ(ends, 1) << "the program hands over to the service";
    EXPECT_FALSE(testing_support::RawConnection(window_port).connected()) << "its listener has stopped";
    EXPECT_TRUE(test_service::WaitForState(kName, kRunning, 20000));
    EXPECT_EQ(Page().status, 200);
    const unsigned long process = test_service::ServiceProcess(kName);

    EXPECT_TRUE(window->Uninstallservice1Click());
    EXPECT_EQ(informations.back(), "Service uninstalled successfully");
    EXPECT_EQ(MenuOf(*window), (MenuState{true, false, false}));
    // Deleted while it runs, the service goes once it has stopped.
    EXPECT_TRUE(test_service::StopThroughManager(kName));
    EXPECT_TRUE(test_service::WaitForProcessEnd(process, 20000));
    for (int attempt = 0; attempt < 100 && test_service::QueryConfig(kName); ++attempt)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(test_service::QueryConfig(kName));
    EXPECT_EQ(errors.size(), 1u) << errors.back();
}

}  // namespace
