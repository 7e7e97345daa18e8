// The installer as an administrator meets it, under Wine's real msiexec, service control manager,
// registry and file system: a silent install that serves from ProgramData, an upgrade that keeps
// what the administrator changed, and an uninstall that leaves only the settings, or nothing.
#include <windows.h>

#include <msi.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "service_fixture.h"
#include "support/http_client.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;
using test_service::ProgramRun;

constexpr const char* kService = "HTTPServerForCorvane";
constexpr const char* kUpgradeCode = "{E41EF420-4D84-478F-BEF6-0AB940BC78BA}";
constexpr const char* kEventSourceKey =
    "SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\HTTPServerForCorvane";
constexpr unsigned long kStartedEvent = 0x40000001;
constexpr unsigned long kStoppedEvent = 0x40000002;
constexpr int kRunning = 4;
constexpr int kInstallFailed = 1603;  // ERROR_INSTALL_FAILURE

std::string KnownFolder(int id) {
    char path[MAX_PATH] = {};
    SHGetFolderPathA(nullptr, id, nullptr, SHGFP_TYPE_CURRENT, path);
    return path;
}

const fs::path kProgramFolder = fs::path(KnownFolder(CSIDL_PROGRAM_FILES)) / "Corvane web tools";
const fs::path kSettingsFolder = fs::path(KnownFolder(CSIDL_COMMON_APPDATA)) / "Corvane web tools";
const fs::path kHttpIni = kSettingsFolder / "http.ini";

// The installer in the folder (the build's version) or in its upgrade\ (one patch above).
std::string Package(bool upgrade) {
    const fs::path folder =
        upgrade ? fs::path(CORVANE_PACKAGES_DIR) / "upgrade" : fs::path(CORVANE_PACKAGES_DIR);
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().extension() == ".msi") return entry.path().string();
    }
    return {};
}

// The product codes of every installed version of the package.
Lines InstalledProducts() {
    Lines products;
    char product[39];
    for (DWORD index = 0; MsiEnumRelatedProductsA(kUpgradeCode, 0, index, product) == ERROR_SUCCESS; ++index)
        products.emplace_back(product);
    return products;
}

std::string ProductInfo(const std::string& product, const char* property) {
    char value[256] = {};
    DWORD size = sizeof value;
    if (MsiGetProductInfoA(product.c_str(), property, value, &size) != ERROR_SUCCESS) return {};
    return value;
}

std::string Describe(const ProgramRun& run) {
    return "status " + std::to_string(run.status) + "\nout: " + run.out + "\nerr: " + run.err;
}

std::string ReadFile(const fs::path& path) {
    return fs::exists(path) ? testing_support::ReadWholeFile(path) : std::string();
}

// The Start menu's entry; Wine puts a package's shortcuts into the user's menu even for every user.
bool StartMenuEntry() {
    for (const int id : {CSIDL_COMMON_PROGRAMS, CSIDL_PROGRAMS}) {
        if (fs::exists(fs::path(KnownFolder(id)) / "Corvane web tools.lnk")) return true;
    }
    return false;
}

class Installer : public ::testing::Test {
protected:
    Installer() { RemoveEverything(); }
    ~Installer() override { RemoveEverything(); }

    // msiexec with the arguments, silently, its log in the test's folder.
    ProgramRun Msiexec(const Lines& arguments) const {
        Lines all = arguments;
        all.insert(all.end(), {"/qn", "/l*v", (log_.path() / "msiexec.log").string()});
        return test_service::RunProgram(KnownFolder(CSIDL_SYSTEM) + "\\msiexec.exe", all, "", 120000);
    }
    std::string Log() const { return ReadFile(log_.path() / "msiexec.log"); }

    static void RemoveEverything() {
        for (const auto& product : InstalledProducts()) {
            test_service::RunProgram(KnownFolder(CSIDL_SYSTEM) + "\\msiexec.exe",
                                     {"/x", product, "/qn", "REMOVESETTINGS=1"}, "", 120000);
        }
        test_service::RemoveService(kService);
        std::error_code ignored;
        fs::remove_all(kProgramFolder, ignored);
        fs::remove_all(kSettingsFolder, ignored);
    }

    static testing_support::HttpReply Get(int port, const std::string& target,
                                          const std::string& authorization = "") {
        testing_support::HttpReply reply;
        for (int attempt = 0; attempt < 100 && reply.status == -1; ++attempt) {
            if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            reply = testing_support::Exchange(port, testing_support::GetRequest(target, authorization));
        }
        return reply;
    }

    // Waits until the event log holds the entry; the service writes it on its own time.
    static bool Logged(unsigned long id, const Lines& strings) {
        for (int attempt = 0; attempt < 100; ++attempt) {
            for (const auto& entry :
                 test_service::EventLog().value_or(std::vector<test_service::EventEntry>{})) {
                if (entry.id == id && entry.strings == strings) return true;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return false;
    }

    testing_support::TempDir log_;
    int port_ = testing_support::FreeLoopbackPort();
};

TEST_F(Installer, InstallsSilentlyServesFromProgramDataAndUninstallsButTheSettings) {
    const ProgramRun installed = Msiexec({"/i", Package(false), "PORT=" + std::to_string(port_)});
    ASSERT_EQ(installed.status, 0) << Describe(installed) << Log();

    // The program and its web root in Program Files, the settings in ProgramData with the port.
    for (const char* name : {"corvane-http.exe", "README-Windows.txt", "web\\template.html", "web\\up.gif"})
        EXPECT_TRUE(fs::exists(kProgramFolder / name)) << name;
    EXPECT_FALSE(fs::exists(kProgramFolder / "http.ini"));
    const std::string ini = ReadFile(kHttpIni);
    EXPECT_NE(ini.find("\r\nBindPort=" + std::to_string(port_) + "\r\n"), std::string::npos) << ini;
    EXPECT_TRUE(StartMenuEntry());

    // Apps & Features.
    const Lines products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u);
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_INSTALLEDPRODUCTNAME), "Corvane web tools");
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), CORVANE_HTTP_VERSION);
    EXPECT_EQ(ProductInfo(products[0], INSTALLPROPERTY_PUBLISHER), "Corvane Tools");

    // The service, running, with its event log source, serving the login page it asks for.
    const auto config = test_service::QueryConfig(kService);
    ASSERT_TRUE(config);
    const std::string exe = (kProgramFolder / "corvane-http.exe").string();
    EXPECT_EQ(config->path, "\"" + exe + "\"") << "no arguments: it finds its http.ini in ProgramData";
    EXPECT_EQ(config->type, 0x10u);
    EXPECT_EQ(config->start_type, 2u);
    EXPECT_EQ(config->account, "LocalSystem");
    EXPECT_EQ(config->display_name, "Corvane web tools");
    EXPECT_TRUE(test_service::WaitForState(kService, kRunning, 20000));
    // Logins are on: a browser without a session gets the sign-in page of the installed web root.
    const auto page = Get(port_, "/");
    EXPECT_EQ(page.status, 200) << page.raw;
    EXPECT_NE(page.raw.find("<h1>Sign in</h1>"), std::string::npos) << page.raw;
    EXPECT_NE(page.raw.find("<link rel=\"stylesheet\" href=\"/corvane.css\">"), std::string::npos)
        << page.raw;
    const auto message_file = test_service::MachineString(kEventSourceKey, "EventMessageFile");
    EXPECT_EQ(message_file, exe);
    const Lines address{"127.0.0.1:" + std::to_string(port_) + " (HTTP)"};
    EXPECT_TRUE(Logged(kStartedEvent, address));
    EXPECT_EQ(test_service::EventText(message_file.value_or(""), {kStartedEvent, 4, address}),
              "Corvane web tools started. It listens on 127.0.0.1:" + std::to_string(port_) + " (HTTP).");
    const unsigned long process = test_service::ServiceProcess(kService);

    // Removed from Apps & Features: the service stops and goes, the program goes, the settings stay.
    const ProgramRun removed = Msiexec({"/x", products[0]});
    ASSERT_EQ(removed.status, 0) << Describe(removed) << Log();
    EXPECT_TRUE(test_service::WaitForProcessEnd(process, 0)) << "it had stopped before the uninstall ended";
    EXPECT_TRUE(Logged(kStoppedEvent, {}));
    EXPECT_FALSE(test_service::QueryConfig(kService));
    EXPECT_FALSE(test_service::MachineString(kEventSourceKey, "EventMessageFile"));
    EXPECT_FALSE(fs::exists(kProgramFolder));
    EXPECT_FALSE(StartMenuEntry());
    EXPECT_TRUE(InstalledProducts().empty());
    EXPECT_EQ(ReadFile(kHttpIni), ini);
}

TEST_F(Installer, AnUpgradeKeepsTheAdministratorsSettingsAndRestartsTheService) {
    ASSERT_EQ(Msiexec({"/i", Package(false), "PORT=" + std::to_string(port_)}).status, 0) << Log();
    ASSERT_TRUE(test_service::WaitForState(kService, kRunning, 20000));
    const unsigned long first = test_service::ServiceProcess(kService);

    // The administrator moves the port, names the demo installation as Corvane, and the audit
    // trail has a line.
    testing_support::TempDir corvane;
    fs::copy(testing_support::SourcePath("demo"), corvane.path(), fs::copy_options::recursive);
    corvane.Write("MAIL/Admin/PASSWD.CV",
                  "# Corvane User Information File\r\nPOP3_access: adminpw\r\nAPOP_secret: \r\n");
    const int moved = testing_support::FreeLoopbackPort();
    std::string ini = ReadFile(kHttpIni);
    const std::string port_line = "\r\nBindPort=" + std::to_string(port_) + "\r\n";
    ASSERT_NE(ini.find(port_line), std::string::npos);
    ini.replace(ini.find(port_line), port_line.size(),
                "\r\nBindPort=" + std::to_string(moved) + "\r\nCorvDir=" + corvane.str() + "\\\r\n");
    { std::ofstream(kHttpIni, std::ios::binary) << ini; }
    const std::string audit = "2027-01-04T09:00:00+00:00 peer=127.0.0.1 user=ADMIN saved something\r\n";
    { std::ofstream(kSettingsFolder / "audit.log", std::ios::binary) << audit; }

    const ProgramRun upgraded = Msiexec({"/i", Package(true)});
    ASSERT_EQ(upgraded.status, 0) << Describe(upgraded) << Log();
    const Lines products = InstalledProducts();
    ASSERT_EQ(products.size(), 1u) << "the newer replaced the older";
    EXPECT_NE(ProductInfo(products[0], INSTALLPROPERTY_VERSIONSTRING), CORVANE_HTTP_VERSION);
    EXPECT_EQ(ReadFile(kHttpIni), ini);
    EXPECT_EQ(ReadFile(kSettingsFolder / "audit.log"), audit);

    // The service runs anew, on the edited settings: the moved port and Corvane's logins.
    EXPECT_TRUE(test_service::WaitForProcessEnd(first, 0)) << "the older service had stopped";
    EXPECT_TRUE(test_service::WaitForState(kService, kRunning, 20000));
    const auto page = Get(moved, "/", testing_support::BasicAuthorization("Admin", "adminpw"));
    EXPECT_EQ(page.status, 200) << page.raw;
    EXPECT_FALSE(testing_support::RawConnection(port_).connected());

    // An older package does not replace the newer.
    const ProgramRun downgraded = Msiexec({"/i", Package(false)});
    EXPECT_EQ(downgraded.status, kInstallFailed) << Describe(downgraded);

    // Removed with its settings.
    ASSERT_EQ(Msiexec({"/x", products[0], "REMOVESETTINGS=1"}).status, 0) << Log();
    EXPECT_FALSE(fs::exists(kSettingsFolder));
    EXPECT_FALSE(fs::exists(kProgramFolder));
}

TEST_F(Installer, RunsTheServiceAsItsVirtualAccountWhenAskedAndRefusesWhatItCannotDo) {
    const struct {
        const char* name;
        std::string property;
    } refused[] = {
        {"another account", "SERVICEACCOUNT=Administrator"},
        {"a port that is not one", "PORT=80x"},
        {"a port out of range", "PORT=70000"},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        const ProgramRun run = Msiexec({"/i", Package(false), c.property});
        EXPECT_EQ(run.status, kInstallFailed) << Describe(run);
        EXPECT_TRUE(InstalledProducts().empty());
        EXPECT_FALSE(test_service::QueryConfig(kService));
    }

    const ProgramRun installed = Msiexec({"/i", Package(false), "PORT=" + std::to_string(port_),
                                          "SERVICEACCOUNT=NT SERVICE\\HTTPServerForCorvane"});
    ASSERT_EQ(installed.status, 0) << Describe(installed) << Log();
    const auto config = test_service::QueryConfig(kService);
    ASSERT_TRUE(config);
    EXPECT_EQ(config->account, "NT SERVICE\\HTTPServerForCorvane");
    EXPECT_TRUE(test_service::WaitForState(kService, kRunning, 20000));
    EXPECT_NE(Get(port_, "/").body.find("<h1>Sign in</h1>"), std::string::npos);
}

}  // namespace
