#include "host/http_ini.h"

#include <gtest/gtest.h>

namespace {

TEST(HttpIni, MissingFileOrKeysGiveTheDefaults) {
    const auto ini = host::ParseHttpIni("");
    EXPECT_EQ(ini.BindPort, 0);
    EXPECT_EQ(ini.BindIP, "127.0.0.1");
    EXPECT_EQ(ini.LogCut, 64000);
    EXPECT_FALSE(ini.WebRoot.has_value());
    EXPECT_EQ(ini.CorvDir, "\\corvane\\");
    EXPECT_EQ(ini.Autostart, "0");
    EXPECT_EQ(ini.ModulePauseControl, "0");
    EXPECT_EQ(ini.PageCharset, "");
    EXPECT_EQ(ini.AuditLogFile, "audit.log");
    EXPECT_EQ(ini.Limits.MaxHeaderBytes, 65536u);
    EXPECT_EQ(ini.Limits.MaxBodyBytes, 1048576u);
    EXPECT_EQ(ini.Limits.MaxConnections, 512);
    EXPECT_EQ(ini.Limits.MaxConnectionsPerClient, 32);
    EXPECT_EQ(ini.Limits.RequestTimeout, 120000);
    EXPECT_EQ(ini.Limits.HeaderTimeout, 10000);
    EXPECT_EQ(ini.LoginThrottle.failures_allowed, 5);
    EXPECT_EQ(ini.LoginThrottle.window_seconds, 300);
    EXPECT_EQ(ini.AuthLogFile, "");
    EXPECT_EQ(ini.RequestLogFile, "");
    EXPECT_EQ(ini.RequestLogDays, 14);
    EXPECT_TRUE(ini.Drives.empty());
    EXPECT_EQ(ini.TLSPort, 0);
    EXPECT_EQ(ini.TLSCertificate, "");
    EXPECT_EQ(ini.TLSKey, "");
    EXPECT_EQ(ini.TLSCertificateThumbprint, "");
    EXPECT_EQ(ini.RedirectToTLS, "0");
}

TEST(HttpIni, ReadsEveryKeyOfDefaultsAsWindowsReadsProfiles) {
    const auto ini = host::ParseHttpIni(
        "; comment\r\n"
        "[Other]\r\nBindPort=1\r\n"
        "[ defaults ]\r\n"
        "bindport = 8080\r\n"
        "BindPort=9090\r\n"  // the first occurrence wins
        "BindIP=192.168.100.200.300.400\r\n"
        "LogCut=0x100\r\n"
        "WebRoot = \"C:\\web root\\\" \r\n"
        "CorvDir=D:\\Corvane\\\r\n"
        "Autostart=1\r\n"
        "ModulePauseControl=yes\r\n"
        "PageCharset = UTF-8 \r\n"
        "AuditLogFile=\r\n"
        "MaxHeaderBytes=1000\r\nMaxBodyBytes=0\r\nMaxConnections=-5\r\nRequestTimeout=300\r\n"
        "HeaderTimeout=250\r\n"
        "MaxConnectionsPerClient=4\r\n"
        "LoginFailuresAllowed=0\r\nLoginFailureWindow=60\r\nAuthLogFile = auth.log \r\n"
        "RequestLogFile=logs\\requests.log\r\nRequestLogDays=30\r\n"
        "DriveC=/srv/c\r\ndrived=/srv/d\r\nDriveE=\r\n"
        "TLSPort=8443\r\nTLSCertificate=c.pem\r\nTLSKey=k.pem\r\nTLSCertificateThumbprint="
        "ab12\r\nRedirectToTLS=1\r\n");
    EXPECT_EQ(ini.BindPort, 8080);
    EXPECT_EQ(ini.BindIP, "192.168.100.200");  // cut to 15 characters
    EXPECT_EQ(ini.LogCut, 256);
    EXPECT_EQ(ini.WebRoot, "C:\\web root\\");
    EXPECT_EQ(ini.CorvDir, "D:\\Corvane\\");
    EXPECT_EQ(ini.Autostart, "1");
    EXPECT_EQ(ini.ModulePauseControl, "yes");
    EXPECT_EQ(ini.PageCharset, "UTF-8");
    EXPECT_EQ(ini.AuditLogFile, "");  // no trail
    EXPECT_EQ(ini.Limits.MaxHeaderBytes, 1000u);
    EXPECT_EQ(ini.Limits.MaxBodyBytes, 1048576u);  // a limit is never switched off
    EXPECT_EQ(ini.Limits.MaxConnections, 512);
    EXPECT_EQ(ini.Limits.MaxConnectionsPerClient, 4);
    EXPECT_EQ(ini.Limits.RequestTimeout, 300);
    EXPECT_EQ(ini.Limits.HeaderTimeout, 250);
    EXPECT_EQ(ini.LoginThrottle.failures_allowed, 5);  // nor is the throttle
    EXPECT_EQ(ini.LoginThrottle.window_seconds, 60);
    EXPECT_EQ(ini.AuthLogFile, "auth.log");
    EXPECT_EQ(ini.RequestLogFile, "logs\\requests.log");
    EXPECT_EQ(ini.RequestLogDays, 30);
    EXPECT_EQ(ini.Drives, (platform::Files::DriveMap{{'C', "/srv/c"}, {'D', "/srv/d"}}));
    EXPECT_EQ(ini.TLSPort, 8443);
    EXPECT_EQ(ini.TLSCertificate, "c.pem");
    EXPECT_EQ(ini.TLSKey, "k.pem");
    EXPECT_EQ(ini.TLSCertificateThumbprint, "ab12");
    EXPECT_EQ(ini.RedirectToTLS, "1");
}

TEST(HttpIni, NumbersThatAreNotNumbersTakeTheDefault) {
    const char* values[] = {"abc", "80x", "", "0x", "99999999999"};
    for (const char* value : values) {
        SCOPED_TRACE(value);
        EXPECT_EQ(
            host::ParseHttpIni(std::string("[Defaults]\nBindPort=") + value + "\nLogCut=" + value).LogCut,
            64000);
    }
    EXPECT_EQ(host::ParseHttpIni("[Defaults]\nLogCut=-1").LogCut, -1);
}

}  // namespace
