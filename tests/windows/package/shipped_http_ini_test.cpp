// The http.ini that the Windows package ships, read as the program reads it: every key stands in
// it at the program's own default but PageCharset, which it sets to UTF-8, every key line names a
// key the program reads, and every line ends in CR LF for Notepad.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "host/http_ini.h"
#include "support/http_ini_checks.h"
#include "support/source_paths.h"

namespace {

std::string ShippedIni() {
    std::ifstream in(testing_support::SourcePath("packaging/http.ini"), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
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
    EXPECT_EQ(testing_support::DescribeHttpIni(host::ParseHttpIni(text)),
              testing_support::DescribeHttpIni(host::ParseHttpIni(kPackageChoices)));
    // DriveC and so on serve POSIX only, and have no place in the Windows package.
    for (const char* key : {"BindPort",
                            "BindIP",
                            "LogCut",
                            ";WebRoot",
                            "CorvDir",
                            "Autostart",
                            "ModulePauseControl",
                            "PageCharset",
                            "MaxHeaderBytes",
                            "MaxBodyBytes",
                            "MaxConnections",
                            "MaxConnectionsPerClient",
                            "RequestTimeout",
                            "HeaderTimeout",
                            "AuditLogFile",
                            "LoginFailuresAllowed",
                            "LoginFailureWindow",
                            "AuthLogFile",
                            "RequestLogFile",
                            "RequestLogDays",
                            "TLSPort",
                            ";TLSCertificate",
                            ";TLSKey",
                            ";TLSCertificateThumbprint",
                            "RedirectToTLS"}) {
        EXPECT_NE(text.find("\r\n" + std::string(key) + "="), std::string::npos) << key;
    }
}

TEST(ShippedHttpIni, EveryKeyLineNamesAKeyTheProgramReads) {
    EXPECT_TRUE(testing_support::EveryKeyLineIsRead(ShippedIni(), 34));
}

}  // namespace
