// The http.ini that the Windows package ships, read as the program reads it: every key stands in
// it at the program's own default but PageCharset, which it sets to UTF-8, every key line names a
// key the program reads, and every line ends in CR LF for Notepad.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "host/http_ini.h"
#include "support/source_paths.h"

namespace {

std::string ShippedIni() {
    std::ifstream in(testing_support::SourcePath("packaging/http.ini"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every setting in one text, so that one comparison shows any difference.
std::string Describe(const host::HttpIni& ini) {
    std::ostringstream out;
    out << "BindPort=" << ini.BindPort << " BindIP=" << ini.BindIP << " LogCut=" << ini.LogCut
        << " WebRoot=" << ini.WebRoot.value_or("(absent)") << " CorvDir=" << ini.CorvDir
        << " Autostart=" << ini.Autostart << " ModulePauseControl=" << ini.ModulePauseControl
        << " PageCharset=" << ini.PageCharset << " MaxHeaderBytes=" << ini.Limits.MaxHeaderBytes
        << " MaxBodyBytes=" << ini.Limits.MaxBodyBytes << " MaxConnections=" << ini.Limits.MaxConnections
        << " MaxConnectionsPerClient=" << ini.Limits.MaxConnectionsPerClient
        << " RequestTimeout=" << ini.Limits.RequestTimeout
        << " LoginFailuresAllowed=" << ini.LoginThrottle.failures_allowed
        << " LoginFailureWindow=" << ini.LoginThrottle.window_seconds << " AuthLogFile=" << ini.AuthLogFile
        << " AuditLogFile=" << ini.AuditLogFile << " Drives=" << ini.Drives.size();
    out << " TLSPort=" << ini.TLSPort << " TLSCertificate=" << ini.TLSCertificate << " TLSKey=" << ini.TLSKey
        << " TLSCertificateThumbprint=" << ini.TLSCertificateThumbprint
        << " RedirectToTLS=" << ini.RedirectToTLS;
    return out.str();
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

// "Key=value", or ";Key=value" for a key whose default is its absence.
bool IsKeyLine(const std::string& line) {
    const std::size_t from = line.starts_with(";") ? 1 : 0;
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && equals > from &&
           line.find_first_of(" ;", from) > equals;  // comments have blanks before any "="
}

TEST(ShippedHttpIni, EveryLineEndsInCrLf) {
    const std::string text = ShippedIni();
    ASSERT_FALSE(text.empty()) << testing_support::SourcePath("packaging/http.ini");
    EXPECT_TRUE(text.ends_with("\r\n"));
    for (std::size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1))
        EXPECT_TRUE(at > 0 && text[at - 1] == '\r') << "bare LF at byte " << at;
}

// The package's one choice of its own: pages in UTF-8.
constexpr const char* kPackageChoices = "[Defaults]\r\nPageCharset=UTF-8\r\n";

TEST(ShippedHttpIni, HoldsEveryKeyAtTheProgramsDefaultButThePageCharset) {
    const std::string text = ShippedIni();
    EXPECT_EQ(Describe(host::ParseHttpIni(text)), Describe(host::ParseHttpIni(kPackageChoices)));
    // DriveC and so on serve POSIX only, and have no place in the Windows package.
    for (const char* key : {"BindPort",           "BindIP",         "LogCut",
                            ";WebRoot",           "CorvDir",        "Autostart",
                            "ModulePauseControl", "PageCharset",    "MaxHeaderBytes",
                            "MaxBodyBytes",       "MaxConnections", "MaxConnectionsPerClient",
                            "RequestTimeout",     "AuditLogFile",   "LoginFailuresAllowed",
                            "LoginFailureWindow", "AuthLogFile",    "TLSPort",
                            ";TLSCertificate",    ";TLSKey",        ";TLSCertificateThumbprint",
                            "RedirectToTLS"}) {
        EXPECT_NE(text.find("\r\n" + std::string(key) + "="), std::string::npos) << key;
    }
}

// A misspelt key would be ignored without a word: each key line, set to another value (or taken
// out of its comment), must change what the program reads.
TEST(ShippedHttpIni, EveryKeyLineNamesAKeyTheProgramReads) {
    const std::vector<std::string> lines = Lines(ShippedIni());
    const std::string shipped = Describe(host::ParseHttpIni(ShippedIni()));
    int keys = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsKeyLine(lines[i])) continue;
        ++keys;
        SCOPED_TRACE(lines[i]);
        std::string changed;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            std::string line = lines[j];
            if (j == i) {
                if (line.starts_with(";")) line.erase(0, 1);
                line = line.substr(0, line.find('=') + 1) + "1";
            }
            changed += line + "\r\n";
        }
        EXPECT_NE(Describe(host::ParseHttpIni(changed)), shipped);
    }
    EXPECT_EQ(keys, 22);
}

}  // namespace
