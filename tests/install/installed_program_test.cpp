// The installation that `cmake --install` makes, in the prefix of the test install_into_prefix:
// what lies where, the http.ini it writes, the systemd unit that runs it, and the installed
// program serving from there; and installing again, staged for a package or over an operator's
// settings.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/http_ini.h"
#include "support/http_client.h"
#include "support/http_ini_checks.h"
#include "support/server_process.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ReadWholeFile;
using testing_support::ServerProcess;
using testing_support::TempDir;

const fs::path kPrefix = CORVANE_INSTALL_PREFIX;
const std::string kWebRoot = (kPrefix / "share/corvane-http/web").string();
const std::string kHttpIni = (kPrefix / "etc/corvane-http/http.ini").string();
const std::string kUnit = "lib/systemd/system/corvane-http.service";

// The regular files below top, by their paths relative to it, sorted.
std::vector<std::string> FilesBelow(const fs::path& top) {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(top))
        if (entry.is_regular_file()) files.push_back(entry.path().lexically_relative(top).generic_string());
    std::sort(files.begin(), files.end());
    return files;
}

// The value of the unit's first line "key=value".
std::string UnitSetting(const std::string& unit, const std::string& key) {
    for (const std::string& line : testing_support::IniLines(unit))
        if (line.starts_with(key + "=")) return line.substr(key.size() + 1);
    return "(absent)";
}

TEST(InstalledTree, HoldsTheProgramItsWebRootItsSettingsAndTheServiceAndNothingElse) {
    const std::vector<std::string> web_files = FilesBelow(testing_support::SourcePath("web"));
    ASSERT_FALSE(web_files.empty());
    std::vector<std::string> expected = {"bin/corvane-http", "etc/corvane-http/http.ini", kUnit,
                                         "lib/sysusers.d/corvane-http.conf"};
    for (const std::string& name : web_files)
        expected.push_back("share/corvane-http/web/" + name);
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesBelow(kPrefix), expected);

    for (const std::string& name : web_files) {
        EXPECT_EQ(ReadWholeFile(kPrefix / "share/corvane-http/web" / name),
                  ReadWholeFile(testing_support::SourcePath("web/" + name)))
            << name;
    }
    EXPECT_NE(fs::status(kPrefix / "bin/corvane-http").permissions() & fs::perms::owner_exec,
              fs::perms::none);
}

// What the installed http.ini sets apart from the program's defaults: the installed web root,
// pages in UTF-8, and an audit trail and the sign-in's secrets where the service may write.
std::string InstalledChoices() {
    return "[Defaults]\nWebRoot=" + kWebRoot +
           "\nPageCharset=UTF-8\nAuditLogFile=/var/lib/corvane-http/audit.log\n"
           "AuthSecretsFile=/var/lib/corvane-http/auth-secrets.ini\n";
}

TEST(InstalledHttpIni, HoldsEveryKeyAtTheProgramsDefaultButItsOwnChoices) {
    const std::string text = ReadWholeFile(kHttpIni);
    ASSERT_FALSE(text.empty()) << kHttpIni;
    EXPECT_EQ(testing_support::DescribeHttpIni(host::ParseHttpIni(text)),
              testing_support::DescribeHttpIni(host::ParseHttpIni(InstalledChoices())));
    // TLSCertificateThumbprint serves Windows only, and has no place here.
    for (const char* key : {"BindPort",
                            "BindIP",
                            "LogCut",
                            "WebRoot",
                            "CorvDir",
                            ";DriveC",
                            "Autostart",
                            "ModulePauseControl",
                            "PageCharset",
                            "AuditLogFile",
                            "MaxHeaderBytes",
                            "MaxBodyBytes",
                            "MaxConnections",
                            "MaxConnectionsPerClient",
                            "RequestTimeout",
                            "HeaderTimeout",
                            "LoginFailuresAllowed",
                            "LoginFailureWindow",
                            "AuthLogFile",
                            "RequestLogFile",
                            "RequestLogDays",
                            "TLSPort",
                            ";TLSCertificate",
                            ";TLSKey",
                            "RedirectToTLS",
                            "LoginFailuresPerAddress",
                            "SignIn",
                            "SessionIdleTimeout",
                            "SessionLifetime",
                            "BasicChangesNeedHeader",
                            "RequireSecondFactor",
                            "AuthSecretsFile",
                            ";MetricsToken",
                            "MetricsCacheSeconds"}) {
        EXPECT_NE(text.find("\n" + std::string(key) + "="), std::string::npos) << key;
    }
}

TEST(InstalledHttpIni, EveryKeyLineNamesAKeyTheProgramReads) {
    EXPECT_TRUE(testing_support::EveryKeyLineIsRead(ReadWholeFile(kHttpIni), 34));
}

TEST(InstalledService, RunsTheInstalledProgramOnTheInstalledSettingsWithItsLogInTheJournal) {
    // Without --no-log, so that every log line reaches standard output and so the journal.
    EXPECT_EQ(UnitSetting(ReadWholeFile(kPrefix / kUnit), "ExecStart"),
              (kPrefix / "bin/corvane-http").string() + " --config " + kHttpIni + " --activate");
}

// The unit and http.ini are edited apart; the service must still be let write where the
// settings point: Corvane's folder, and the audit trail's and the secrets file's.
TEST(InstalledService, MayWriteWhereTheInstalledSettingsPoint) {
    const std::string unit = ReadWholeFile(kPrefix / kUnit);
    const host::HttpIni ini = host::ParseHttpIni(ReadWholeFile(kHttpIni));
    EXPECT_EQ(UnitSetting(unit, "ProtectSystem"), "strict");

    std::string corvane_folder = ini.CorvDir;
    std::replace(corvane_folder.begin(), corvane_folder.end(), '\\', '/');
    while (corvane_folder.size() > 1 && corvane_folder.back() == '/')
        corvane_folder.pop_back();
    EXPECT_EQ(UnitSetting(unit, "ReadWritePaths"), corvane_folder);

    EXPECT_EQ(fs::path(ini.AuditLogFile).parent_path(),
              fs::path("/var/lib") / UnitSetting(unit, "StateDirectory"));
    EXPECT_EQ(fs::path(ini.AuthSecretsFile).parent_path(),
              fs::path("/var/lib") / UnitSetting(unit, "StateDirectory"));
    EXPECT_EQ(UnitSetting(unit, "User"), "corvane-http");
    EXPECT_NE(ReadWholeFile(kPrefix / "lib/sysusers.d/corvane-http.conf").find("\nu corvane-http "),
              std::string::npos);
}

TEST(InstalledProgram, ServesAPageAndAFileFromTheInstalledWebRootAndEndsOnSigterm) {
    TempDir working_folder;
    const int port = testing_support::FreeLoopbackPort();
    ServerProcess server;
    ASSERT_TRUE(server.Start({"--config", kHttpIni, "--port", std::to_string(port), "--no-auth"},
                             working_folder.str()));
    // A port on the command line starts the listener; "activate" does where it does not.
    server.SendInput("activate\n");
    ASSERT_TRUE(server.WaitForLineStartingWith("[request] Listening for HTTP connections on 127.0.0.1:" +
                                               std::to_string(port)));

    const auto file = testing_support::Get(port, "/corvane.css");
    EXPECT_EQ(file.status, 200);
    EXPECT_EQ(file.Header("Content-type"), "text/css");
    EXPECT_EQ(file.body, ReadWholeFile(testing_support::SourcePath("web/corvane.css")));
    EXPECT_TRUE(server.WaitForLineStartingWith("[request] Serving file " + kWebRoot + "/corvane.css ("));

    // The installed owner's template around a generated page, in the installed page charset.
    const auto page = testing_support::Get(port, "/?action=mailbox");
    EXPECT_EQ(page.status, 200);
    EXPECT_EQ(page.Header("Content-type"), "text/html; charset=UTF-8");
    EXPECT_NE(page.body.find("<title>Mailbox name not given &#8212; Corvane web tools</title>"),
              std::string::npos)
        << page.body;
    EXPECT_NE(page.body.find("<P><STRONG>Mailbox name not given.</STRONG></P>"), std::string::npos);

    // As systemd stops the service.
    server.Signal(SIGTERM);
    EXPECT_EQ(server.WaitForExit(), 0);
}

// Runs `cmake --install` of this build with these arguments, environment settings first
// (NAME=value); its output lines, or nothing when it failed.
std::optional<std::vector<std::string>> Install(const std::vector<std::string>& environment,
                                                const std::vector<std::string>& arguments) {
    std::vector<std::string> command = {"-E", "env"};
    command.insert(command.end(), environment.begin(), environment.end());
    command.insert(command.end(), {CORVANE_CMAKE_COMMAND, "--install", CORVANE_BUILD_DIR});
    command.insert(command.end(), arguments.begin(), arguments.end());
    ServerProcess install;
    TempDir working_folder;
    if (!install.StartProgram(CORVANE_CMAKE_COMMAND, command, working_folder.str())) return std::nullopt;
    const auto status = install.WaitForExit(std::chrono::minutes(2));
    if (status != 0) {
        for (const auto& line : install.ErrorLines())
            ADD_FAILURE() << line;
        return std::nullopt;
    }
    return install.OutputLines();
}

TEST(InstallAgain, KeepsTheOperatorsHttpIniAndRenewsTheRest) {
    TempDir prefix;
    ASSERT_TRUE(Install({}, {"--prefix", prefix.str()}));
    const fs::path ini = prefix.path() / "etc/corvane-http/http.ini";
    const fs::path unit = prefix.path() / kUnit;
    const std::string edited = "[Defaults]\nBindPort=8025\nCorvDir=/srv/wine/drive_c/Corvane/\n";
    prefix.Write("etc/corvane-http/http.ini", edited);
    const std::string installed_unit = ReadWholeFile(unit);
    fs::remove(unit);

    const auto again = Install({}, {"--prefix", prefix.str()});
    ASSERT_TRUE(again);
    EXPECT_NE(std::find(again->begin(), again->end(), "-- Keeping: " + ini.string()), again->end());
    EXPECT_EQ(ReadWholeFile(ini), edited);
    EXPECT_EQ(ReadWholeFile(unit), installed_unit);
}

// A package is built by installing into a staging folder (DESTDIR); what it installs names the
// paths the files will have on the system, not those of the staging folder.
TEST(StagedInstall, NamesTheFinalPaths) {
    TempDir stage;
    ASSERT_TRUE(Install({"DESTDIR=" + stage.str()}, {"--prefix", "/opt/corvane-http"}));
    const fs::path staged = stage.path() / "opt/corvane-http";
    EXPECT_EQ(host::ParseHttpIni(ReadWholeFile(staged / "etc/corvane-http/http.ini")).WebRoot,
              "/opt/corvane-http/share/corvane-http/web");
    EXPECT_EQ(
        UnitSetting(ReadWholeFile(staged / kUnit), "ExecStart"),
        "/opt/corvane-http/bin/corvane-http --config /opt/corvane-http/etc/corvane-http/http.ini --activate");
    EXPECT_TRUE(fs::is_regular_file(staged / "bin/corvane-http"));
    EXPECT_TRUE(fs::is_regular_file(staged / "share/corvane-http/web/template.html"));
}

}  // namespace
