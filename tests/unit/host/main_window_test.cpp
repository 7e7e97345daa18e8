#include "host/main_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "support/fake_registry.h"
#include "support/fake_service_manager.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using Lines = std::vector<std::string>;
using testing_support::TempDir;

// A program folder with its http.ini, a copy of the demo installation and a web root.
class MainWindow : public ::testing::Test {
protected:
    MainWindow() {
        std::filesystem::create_directories(dir_.path() / "corvane");
        for (const char* name : {"corvane.ini", "corvane.exe"}) {
            std::filesystem::copy_file(testing_support::SourcePath(std::string("demo/") + name),
                                       dir_.path() / "corvane" / name);
        }
        dir_.MakeFolder("bin/web");
        dir_.MakeFolder("other web");
    }

    std::string Path(std::string_view relative) const { return (dir_.path() / relative).string(); }

    std::unique_ptr<host::TfmHTTPServerMain> Create(std::string_view ini_body, bool service_mode = false) {
        dir_.Write("bin/http.ini", "[Defaults]\r\nCorvDir=" + Path("corvane") + "\r\nBindPort=" +
                                       std::to_string(port_) + "\r\n" + std::string(ini_body));
        host::HostSetup setup;
        setup.services.registry = registry_;
        setup.services.service_manager = services_;
        setup.executable_path = Path("bin/corvane-http");
        setup.is_service_mode = service_mode;
        setup.show_error = [this](std::string_view message) { errors_.emplace_back(message); };
        setup.show_information = [this](std::string_view message) { informations_.emplace_back(message); };
        setup.quit_service = [this] { ++quits_; };
        setup.end_application = [this] { ++ends_; };
        auto window = std::make_unique<host::TfmHTTPServerMain>(std::move(setup));
        window->FormCreate();
        return window;
    }

    TempDir dir_;
    int port_ = testing_support::FreeLoopbackPort();
    std::shared_ptr<testing_support::FakeRegistry> registry_ =
        std::make_shared<testing_support::FakeRegistry>();
    std::shared_ptr<testing_support::FakeServiceManager> services_ =
        std::make_shared<testing_support::FakeServiceManager>();
    Lines errors_;
    Lines informations_;
    int quits_ = 0;  // quit messages posted to the service's thread
    int ends_ = 0;   // requests to end the interactive application
};

TEST_F(MainWindow, StartsInactiveWithoutAutostartAndReadsCorvaneOnce) {
    const auto window = Create("Autostart=yes\r\n");
    EXPECT_EQ(window->Caption, "inactive (application mode)");
    EXPECT_FALSE(window->cbActive.Checked);
    EXPECT_EQ(window->SessionList().Lines(),
              (Lines{"Corvane version 4.7.3.0 found.", "Corvane settings retrieved.",
                     "Standard daemon settings retrieved.", "Host is: demo.corvane.test"}));
    EXPECT_TRUE(window->RequestLog().Lines().empty());
    EXPECT_EQ(window->edPort.Text, std::to_string(port_));
    EXPECT_EQ(window->edRoot.Text, Path("bin/web"));  // the program folder followed by "web"
    EXPECT_EQ(window->Context().corvane.Settings()->CorvaneDir, Path("corvane") + "\\");
    EXPECT_FALSE(window->Context().ModulePauseControl);
}

TEST_F(MainWindow, PageCharsetIsUtf8OrTheSystems) {
    const struct {
        const char* line;
        std::optional<mail::CharsetId> charset;
    } cases[] = {
        {"", std::nullopt},
        {"PageCharset=\r\n", std::nullopt},
        {"PageCharset=UTF-8\r\n", mail::CharsetId::kUtf8},
        {"PageCharset= utf8 \r\n", mail::CharsetId::kUtf8},
        {"PageCharset=windows-1250\r\n", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(Create(c.line)->Context().PageCharset, c.charset);
    }
}

TEST_F(MainWindow, AutostartActivatesAndEachLaterActivationReadsTheSettingsAgain) {
    const auto window = Create("Autostart=1\r\nModulePauseControl=1\r\n");
    EXPECT_EQ(window->Caption, "active (application mode)");
    EXPECT_TRUE(window->Context().ModulePauseControl);
    EXPECT_EQ(window->RequestLog().Lines(),
              Lines{"Listening for HTTP connections on 127.0.0.1:" + std::to_string(port_)});
    EXPECT_FALSE(window->edPort.Enabled);
    EXPECT_FALSE(window->edRoot.Enabled);
    EXPECT_FALSE(window->cbAuthentication.Enabled);
    EXPECT_FALSE(window->cbEnableLog.Enabled);
    // Authentication is on by default: a browser without a session gets the sign-in page.
    EXPECT_NE(testing_support::Get(port_, "/").body.find("<h1>Sign in</h1>"), std::string::npos);

    window->SetActive(false);
    EXPECT_EQ(window->Caption, "inactive (application mode)");
    EXPECT_EQ(window->RequestLog().Lines().back(), "Stop listening.");
    EXPECT_EQ(window->Daemon(), nullptr);
    EXPECT_TRUE(window->edPort.Enabled);
    EXPECT_TRUE(window->cbEnableLog.Enabled);

    const auto lines_before = window->SessionList().Lines().size();
    window->SetActive(true);
    // The settings are read again, then the mailbox inventory follows, as at every activation.
    const auto lines = window->SessionList().Lines();
    ASSERT_GE(lines.size(), lines_before + 3);
    EXPECT_EQ(lines[lines_before], "Corvane version 4.7.3.0 found.");
    EXPECT_EQ(lines[lines_before + 2], "Standard daemon settings retrieved.");
    EXPECT_EQ(lines.back(), "Mail queue directory missing");
}

TEST_F(MainWindow, PortBindAddressAndRootFollowTheirRules) {
    struct Case {
        std::string ini;
        std::string daemon_ip;  // empty: refused, nothing listens
        std::string root;
    };
    const Case cases[] = {
        {"BindIP=localhost\r\n", "127.0.0.1", Path("bin/web")},
        {"BindIP=LocalHost\r\n", "127.0.0.1", Path("bin/web")},
        {"BindIP=\r\n", "0.0.0.0", Path("bin/web")},
        {"BindIP=127.0.0.1\r\nWebRoot=  " + Path("other web") + "\\  \r\n", "127.0.0.1", Path("other web")},
        // A typo must not open the listener to every address.
        {"BindIP=127.0.0.l\r\n", "", Path("bin/web")},
        {"BindIP=127.0.0\r\n", "", Path("bin/web")},
        {"BindIP=my-host\r\n", "", Path("bin/web")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ini);
        const auto window = Create("Autostart=1\r\n" + c.ini);
        EXPECT_EQ(window->edPort.Text, std::to_string(port_));
        EXPECT_EQ(window->edRoot.Text, c.root);
        if (c.daemon_ip.empty()) {
            EXPECT_EQ(window->Daemon(), nullptr);
            EXPECT_FALSE(window->cbActive.Checked);
            ASSERT_TRUE(window->ActivationFailure());
            EXPECT_EQ(window->ActivationFailure()->failure, host::ServingFailure::kBadBindAddress);
            EXPECT_EQ(window->RequestLog().Lines(),
                      Lines{"BindIP " + window->BindIP + " is not an IPv4 address: nothing listens."});
            EXPECT_EQ(window->Caption, "not listening: BindIP " + window->BindIP + " is not an IPv4 address");
            EXPECT_FALSE(testing_support::RawConnection(port_).connected());
            continue;
        }
        ASSERT_NE(window->Daemon(), nullptr);
        EXPECT_EQ(window->Daemon()->IP, c.daemon_ip);
        EXPECT_EQ(window->Daemon()->Port, port_);
        EXPECT_FALSE(window->ActivationFailure());
    }
    dir_.Write("bin/http.ini", "[Defaults]\r\nBindPort=0\r\n");
    host::HostSetup setup;
    setup.executable_path = Path("bin/corvane-http");
    host::TfmHTTPServerMain defaults(std::move(setup));
    defaults.FormCreate();
    EXPECT_EQ(defaults.edPort.Text, "80");
}

// Only a listener that is bound says it listens; one that cannot be says where and why, in the
// log, the caption and the status bar, and leaves "Activate" unchecked.
TEST_F(MainWindow, APortThatCannotBeBoundIsSaidAndNothingClaimsToListen) {
    const auto holder = std::make_unique<testing_support::ListeningSocket>(port_);
    const auto window = Create("Autostart=1\r\nBindIP=127.0.0.1\r\n");
    const std::string where = "127.0.0.1:" + std::to_string(port_);
    EXPECT_EQ(window->RequestLog().Lines(),
              Lines{"Cannot listen for HTTP connections on " + where + ": address already in use (error " +
                    testing_support::AddressInUseCode(testing_support::kWindowsProgram) + ")."});
    EXPECT_FALSE(window->cbActive.Checked);
    EXPECT_TRUE(window->edPort.Enabled);
    EXPECT_EQ(window->Daemon(), nullptr);
    EXPECT_EQ(window->Caption, "not listening: port " + std::to_string(port_) + " is in use");
    EXPECT_EQ(window->StatusText, " not listening: port " + std::to_string(port_) + " is in use ");
    ASSERT_TRUE(window->ActivationFailure());
    EXPECT_EQ(window->ActivationFailure()->failure, host::ServingFailure::kCannotListen);

    // Once the port is free, the next activation listens and the failure is gone from view.
    holder->Close();
    window->SetActive(true);
    EXPECT_TRUE(window->cbActive.Checked);
    EXPECT_EQ(window->RequestLog().Lines().back(), "Listening for HTTP connections on " + where);
    EXPECT_EQ(window->Caption, "active (application mode)");
    EXPECT_EQ(window->StatusText, " Corvane web tools ");
    EXPECT_FALSE(window->ActivationFailure());
}

// http.ini as editors save it: with a byte-order mark of UTF-8 (also just before the section),
// UTF-16 LE or BE as Notepad writes them, UTF-8 without one, or the system's code page.
TEST_F(MainWindow, HttpIniIsReadInUtf8AndUtf16AndTheSystemsCodePage) {
    std::filesystem::create_directories(dir_.path() / std::filesystem::path(u8"B\u00FCro web"));
    // The name's bytes as an editor saves them, in UTF-8: a path's own string() would give the
    // name in a form of the library's choosing.
    const std::string body = "[Defaults]\r\nWebRoot=" + dir_.path().string() +
                             static_cast<char>(std::filesystem::path::preferred_separator) +
                             "B\xC3\xBCro web\r\n";
    const auto utf16 = [](std::string_view utf8, bool big_endian) {
        // The test's text is ASCII but for the one "u" with diaeresis.
        std::string out = big_endian ? "\xFE\xFF" : "\xFF\xFE";
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            unsigned code = static_cast<unsigned char>(utf8[i]);
            if (code == 0xC3) code = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            const char high = static_cast<char>(code >> 8), low = static_cast<char>(code & 0xFF);
            out += big_endian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    const struct {
        const char* name;
        std::string file;
    } cases[] = {
        {"UTF-8 with its mark right before [Defaults]", "\xEF\xBB\xBF" + body},
        {"UTF-8 without a mark", body},
        {"UTF-16 LE", utf16(body, false)},
        {"UTF-16 BE", utf16(body, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dir_.Write("named.ini", c.file);
        host::HostSetup setup;
        setup.services.registry = registry_;
        setup.services.service_manager = services_;
        setup.executable_path = Path("bin/corvane-http");
        setup.http_ini_path = Path("named.ini");
        host::TfmHTTPServerMain window(std::move(setup));
        window.FormCreate();
        EXPECT_FALSE(window.SettingsError()) << *window.SettingsError();
        // The form the files layer takes names in, which the folder is found by.
        EXPECT_TRUE(window.Context().services.files->FolderExists(window.edRoot.Text)) << window.edRoot.Text;
    }
    // Without a mark and not UTF-8: the system's code page, as it always was.
    dir_.Write("named.ini", "[Defaults]\r\nWebRoot=B\xFCro\r\n");
    host::HostSetup setup;
    setup.executable_path = Path("bin/corvane-http");
    setup.http_ini_path = Path("named.ini");
    host::TfmHTTPServerMain window(std::move(setup));
    window.FormCreate();
    EXPECT_FALSE(window.SettingsError());
    EXPECT_EQ(window.edRoot.Text, "B\xFCro");
}

// --config first, then http.ini beside the program, then the system's one; each case's file
// shows through its own BindPort.
TEST_F(MainWindow, ReadsTheNamedHttpIniElseTheOneBesideTheProgramElseTheSystemOne) {
    const struct {
        const char* name;
        const char* config;  // the --config file, or none; only named.ini exists
        bool beside;
        bool system_named;
        bool system;
        std::string port;
    } cases[] = {
        {"--config wins over both", "named.ini", true, true, true, "1003"},
        {"a named file that is missing is an error", "missing.ini", true, true, true, "80"},
        {"beside the program before the system's", nullptr, true, true, true, "1001"},
        {"the system's when none lies beside", nullptr, false, true, true, "1002"},
        {"neither: defaults", nullptr, false, true, false, "80"},
        {"no system file named (Windows): beside only", nullptr, false, false, true, "80"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TempDir dir;
        dir.Write("named.ini", "[Defaults]\r\nBindPort=1003\r\n");
        if (c.beside) dir.Write("bin/http.ini", "[Defaults]\r\nBindPort=1001\r\n");
        if (c.system) dir.Write("etc/corvane-http/http.ini", "[Defaults]\r\nBindPort=1002\r\n");
        host::HostSetup setup;
        setup.services.registry = registry_;
        setup.services.service_manager = services_;
        setup.executable_path = (dir.path() / "bin/corvane-http").string();
        if (c.config) setup.http_ini_path = (dir.path() / c.config).string();
        if (c.system_named) setup.system_http_ini_path = (dir.path() / "etc/corvane-http/http.ini").string();
        host::TfmHTTPServerMain window(std::move(setup));
        window.FormCreate();
        EXPECT_EQ(window.edPort.Text, c.port);
        const bool missing = c.config && std::string_view(c.config) == "missing.ini";
        EXPECT_EQ(window.SettingsError().has_value(), missing);
        if (missing) {
            EXPECT_EQ(*window.SettingsError(),
                      "The settings file " + (dir.path() / "missing.ini").string() + " does not exist.");
        }
    }
}

TEST_F(MainWindow, MissingRootSaysSoAndLeavesActivateUnchecked) {
    const auto window = Create("Autostart=1\r\nWebRoot=" + Path("no such web") + "\r\n");
    EXPECT_EQ(window->RequestLog().Lines(),
              Lines{"Web root folder (" + Path("no such web") + ") not found."});
    EXPECT_FALSE(window->cbActive.Checked);
    EXPECT_EQ(window->Caption, "not listening: web root folder (" + Path("no such web") + ") not found");
    EXPECT_TRUE(window->edPort.Enabled);
    EXPECT_TRUE(window->edRoot.Enabled);
    EXPECT_TRUE(window->cbAuthentication.Enabled);
    EXPECT_TRUE(window->cbEnableLog.Enabled);
    EXPECT_EQ(window->Daemon(), nullptr);
    ASSERT_TRUE(window->ActivationFailure());
    EXPECT_EQ(window->ActivationFailure()->failure, host::ServingFailure::kWebRootMissing);
}

TEST_F(MainWindow, LogDisplayOffSilencesBothLists) {
    host::HostSetup setup;
    dir_.Write("bin/http.ini", "[Defaults]\r\nAutostart=1\r\nBindPort=" + std::to_string(port_) +
                                   "\r\nCorvDir=" + Path("corvane") + "\r\n");
    setup.executable_path = Path("bin/corvane-http");
    setup.operator_settings.enable_log = false;
    host::TfmHTTPServerMain window(std::move(setup));
    window.FormCreate();
    EXPECT_TRUE(window.cbActive.Checked);
    EXPECT_TRUE(window.SessionList().Lines().empty());
    EXPECT_TRUE(window.RequestLog().Lines().empty());
    EXPECT_NE(testing_support::Get(port_, "/").body.find("<h1>Sign in</h1>"), std::string::npos);
    EXPECT_TRUE(window.RequestLog().Lines().empty());
}

TEST_F(MainWindow, ServiceModeAlwaysActivatesAndSetsTheMenu) {
    const auto window = Create("Autostart=0\r\n", true);
    EXPECT_EQ(window->Caption, "active (service mode)");
    EXPECT_FALSE(window->Installservice1.Enabled);
    EXPECT_EQ(window->Exit1.Caption, "St&op service");
    window->SetActive(false);
    EXPECT_EQ(window->Caption, "inactive (service mode)");
}

TEST_F(MainWindow, MenuFollowsWhetherTheServiceIsInstalled) {
    {
        const auto window = Create("");
        EXPECT_TRUE(window->Installservice1.Enabled);
        EXPECT_FALSE(window->Uninstallservice1.Enabled);
        EXPECT_FALSE(window->Startservice1.Enabled);
    }
    services_->services["HTTPServerForCorvane"].state = 1;
    const auto window = Create("");
    EXPECT_FALSE(window->Installservice1.Enabled);
    EXPECT_TRUE(window->Uninstallservice1.Enabled);
    EXPECT_TRUE(window->Startservice1.Enabled);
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
constexpr MenuState kNotInstalled{true, false, false};
constexpr MenuState kInstalled{false, true, true};

TEST_F(MainWindow, InstallingCreatesTheDescribedServiceOnceAndSetsTheMenu) {
    services_->registry = registry_.get();
    const auto window = Create("");
    ASSERT_EQ(MenuOf(*window), kNotInstalled);

    EXPECT_TRUE(window->Installservice1Click());
    EXPECT_EQ(informations_, Lines{"Service installed successfully"});
    EXPECT_EQ(MenuOf(*window), kInstalled);
    const auto& service = services_->services.at("HTTPServerForCorvane");
    EXPECT_EQ(service.display_name, "Corvane web tools");
    EXPECT_EQ(service.executable_path, Path("bin/corvane-http"));
    EXPECT_EQ(registry_->ReadMachineString("SYSTEM\\CurrentControlSet\\Services\\HTTPServerForCorvane",
                                           "Description"),
              "Web interface for the Corvane MTA");

    // The menu would not offer it, but a second install must fail and say why.
    window->Installservice1.Enabled = true;
    EXPECT_FALSE(window->Installservice1Click());
    EXPECT_EQ(errors_, Lines{"Service \"HTTPServerForCorvane\" failed to install with error: \"The specified "
                             "service already exists.\""});
    EXPECT_EQ(informations_.size(), 1u);
    EXPECT_TRUE(window->Installservice1.Enabled) << "a failed install leaves the menu as it was";
}

TEST_F(MainWindow, DescriptionIsWrittenOnlyForAServiceKeyThatExists) {
    // A manager that left no key in the registry (the fake without one): nothing is created there.
    const auto window = Create("");
    EXPECT_TRUE(window->Installservice1Click());
    EXPECT_EQ(registry_->ReadMachineString("SYSTEM\\CurrentControlSet\\Services\\HTTPServerForCorvane",
                                           "Description"),
              std::nullopt);
}

TEST_F(MainWindow, UninstallingSetsTheMenuOrStopsTheServiceItRunsAs) {
    for (const bool service_mode : {false, true}) {
        SCOPED_TRACE(service_mode ? "service mode" : "interactive");
        services_->services["HTTPServerForCorvane"].state = service_mode ? 4 : 1;
        informations_.clear();
        quits_ = 0;
        const auto window = Create("", service_mode);
        const MenuState before = MenuOf(*window);

        EXPECT_TRUE(window->Uninstallservice1Click());
        EXPECT_EQ(informations_, Lines{"Service uninstalled successfully"});
        EXPECT_EQ(services_->services.count("HTTPServerForCorvane"), 0u);
        EXPECT_EQ(quits_, service_mode ? 1 : 0);
        EXPECT_EQ(MenuOf(*window), service_mode ? before : kNotInstalled);
    }

    errors_.clear();
    const auto window = Create("");
    window->Uninstallservice1.Enabled = true;
    EXPECT_FALSE(window->Uninstallservice1Click());
    EXPECT_EQ(errors_,
              Lines{"Service \"HTTPServerForCorvane\" failed to uninstall with error: \"The specified "
                    "service does not exist as an installed service.\""});
    EXPECT_TRUE(window->Uninstallservice1.Enabled) << "a failed uninstall leaves the menu as it was";
}

TEST_F(MainWindow, StartingTheServiceFreesThePortAndEndsTheProgram) {
    services_->services["HTTPServerForCorvane"].state = 1;
    const auto window = Create("Autostart=1\r\n");
    ASSERT_TRUE(window->cbActive.Checked);

    EXPECT_TRUE(window->Startservice1Click());
    EXPECT_EQ(services_->requests, Lines{"start HTTPServerForCorvane"});
    EXPECT_FALSE(testing_support::RawConnection(port_).connected()) << "the service needs the port";
    EXPECT_EQ(ends_, 1);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(MainWindow, AFailedServiceStartKeepsTheProgramAndShowsItInactive) {
    services_->services["HTTPServerForCorvane"].state = 1;
    services_->fail_controls = true;
    const auto window = Create("Autostart=1\r\n");

    EXPECT_FALSE(window->Startservice1Click());
    EXPECT_EQ(errors_,
              Lines{"Failed to start service HTTPServerForCorvane. error message is Access is denied."});
    EXPECT_EQ(ends_, 0);
    EXPECT_FALSE(window->cbActive.Checked) << "its listener stopped for the service";
    EXPECT_TRUE(window->edPort.Enabled);
    EXPECT_FALSE(testing_support::RawConnection(port_).connected());
}

TEST_F(MainWindow, ExitEndsTheProgramOrStopsTheService) {
    for (const bool service_mode : {false, true}) {
        SCOPED_TRACE(service_mode ? "service mode" : "interactive");
        quits_ = 0;
        ends_ = 0;
        const auto window = Create("", service_mode);
        window->Exit1Click();
        EXPECT_EQ(quits_, service_mode ? 1 : 0);
        EXPECT_EQ(ends_, service_mode ? 0 : 1);
    }
}

TEST_F(MainWindow, RegistryFolderWinsOverTheConfiguredOne) {
    dir_.Write("registered/corvane.ini", "[General]\r\nmyname : registered.host\r\n");
    registry_->Set("SOFTWARE\\Classes\\Software\\Corvane\\BaseDir", "", Path("registered"));
    const auto window = Create("");
    EXPECT_EQ(window->Context().corvane.Settings()->CorvaneDir, Path("registered") + "\\");
    EXPECT_EQ(window->SessionList().Lines().back(), "Host is: registered.host");
}

#ifndef _WIN32
// A version record cut short is only seen by the POSIX reader, which scans the file itself.
TEST_F(MainWindow, UnreadableVersionIsShownAtStartAndEndsALaterActivation) {
    dir_.Write("corvane/corvane.exe", std::string("\xBD\x04\xEF\xFE\0\0\1\0", 8));
    const auto window = Create("Autostart=1\r\n");
    EXPECT_EQ(errors_, Lines{"Fixed file information record wrong size"});
    // The rest of the settings were not read, so no folder is known for the inventory either.
    EXPECT_EQ(window->SessionList().Lines(),
              (Lines{"Host is: ", "Mailbox directory missing", "Mail queue directory missing"}));
    EXPECT_TRUE(window->cbActive.Checked);

    window->SetActive(false);
    window->SetActive(true);
    EXPECT_FALSE(window->cbActive.Checked);
    EXPECT_EQ(
        window->RequestLog().Lines().back(),
        "Exception VersionInfoError in Activate. Error is:\"Fixed file information record wrong size\".");
    EXPECT_EQ(window->Daemon(), nullptr);
    EXPECT_TRUE(window->edPort.Enabled);
}
#endif

TEST_F(MainWindow, PortFieldTakesDigitsOnly) {
    const auto window = Create("");
    window->SetPortText("8a0");
    EXPECT_EQ(window->edPort.Text, "80");
}

}  // namespace
