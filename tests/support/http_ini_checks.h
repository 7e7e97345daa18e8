// Checks of an http.ini that the project ships: every setting the program takes from it in one
// text, so that one comparison shows any difference, and proof that each of its key lines is read.
#pragma once

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "host/http_ini.h"

namespace testing_support {

inline std::string DescribeHttpIni(const host::HttpIni& ini) {
    std::ostringstream out;
    out << "BindPort=" << ini.BindPort << " BindIP=" << ini.BindIP << " LogCut=" << ini.LogCut
        << " WebRoot=" << ini.WebRoot.value_or("(absent)") << " CorvDir=" << ini.CorvDir
        << " Autostart=" << ini.Autostart << " ModulePauseControl=" << ini.ModulePauseControl
        << " PageCharset=" << ini.PageCharset << " MaxHeaderBytes=" << ini.Limits.MaxHeaderBytes
        << " MaxBodyBytes=" << ini.Limits.MaxBodyBytes << " MaxConnections=" << ini.Limits.MaxConnections
        << " MaxConnectionsPerClient=" << ini.Limits.MaxConnectionsPerClient
        << " RequestTimeout=" << ini.Limits.RequestTimeout << " HeaderTimeout=" << ini.Limits.HeaderTimeout
        << " LoginFailuresAllowed=" << ini.LoginThrottle.failures_allowed
        << " LoginFailureWindow=" << ini.LoginThrottle.window_seconds << " AuthLogFile=" << ini.AuthLogFile
        << " AuditLogFile=" << ini.AuditLogFile << " RequestLogFile=" << ini.RequestLogFile
        << " RequestLogDays=" << ini.RequestLogDays << " Drives=" << ini.Drives.size();
    out << " TLSPort=" << ini.TLSPort << " TLSCertificate=" << ini.TLSCertificate << " TLSKey=" << ini.TLSKey
        << " TLSCertificateThumbprint=" << ini.TLSCertificateThumbprint
        << " RedirectToTLS=" << ini.RedirectToTLS;
    out << " LoginFailuresPerAddress=" << ini.LoginThrottle.failures_per_address << " SignIn=" << ini.SignIn
        << " SessionIdleTimeout=" << ini.Sessions.idle_minutes
        << " SessionLifetime=" << ini.Sessions.lifetime_minutes
        << " BasicChangesNeedHeader=" << ini.BasicChangesNeedHeader
        << " RequireSecondFactor=" << ini.RequireSecondFactor << " AuthSecretsFile=" << ini.AuthSecretsFile;
    out << " MetricsToken=" << ini.MetricsToken << " MetricsCacheSeconds=" << ini.MetricsCacheSeconds;
    return out.str();
}

// The lines of the text, each without its LF or CR LF.
inline std::vector<std::string> IniLines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string_view::npos; start = end + 1) {
        std::string_view line = text.substr(start, end - start);
        if (line.ends_with('\r')) line.remove_suffix(1);
        lines.emplace_back(line);
    }
    return lines;
}

// "Key=value", or ";Key=value" for a key whose default is its absence.
inline bool IsIniKeyLine(const std::string& line) {
    const std::size_t from = line.starts_with(";") ? 1 : 0;
    const std::size_t equals = line.find('=');
    return equals != std::string::npos && equals > from &&
           line.find_first_of(" ;", from) > equals;  // comments have blanks before any "="
}

// A misspelt key would be ignored without a word: each key line, set to another value (1, or 0
// where it is 1) or taken out of its comment, must change what the program reads. There must be expected_keys
// of them.
inline ::testing::AssertionResult EveryKeyLineIsRead(std::string_view text, int expected_keys) {
    const std::vector<std::string> lines = IniLines(text);
    const std::string line_end = text.find("\r\n") != std::string_view::npos ? "\r\n" : "\n";
    const std::string as_is = DescribeHttpIni(host::ParseHttpIni(text));
    int keys = 0;
    std::string unread;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (!IsIniKeyLine(lines[i])) continue;
        ++keys;
        std::string changed;
        for (std::size_t j = 0; j < lines.size(); ++j) {
            std::string line = lines[j];
            if (j == i) {
                if (line.starts_with(";")) line.erase(0, 1);
                const std::string key = line.substr(0, line.find('=') + 1);
                line = key + (line == key + "1" ? "0" : "1");
            }
            changed += line + line_end;
        }
        if (DescribeHttpIni(host::ParseHttpIni(changed)) == as_is) unread += " \"" + lines[i] + "\"";
    }
    if (!unread.empty())
        return ::testing::AssertionFailure() << "key lines the program does not read:" << unread;
    if (keys != expected_keys)
        return ::testing::AssertionFailure() << keys << " key lines, not " << expected_keys;
    return ::testing::AssertionSuccess();
}

}  // namespace testing_support
