// The program's own configuration file.
#include "host/http_ini.h"

#include <map>

#include "text/text.h"

namespace host {
namespace {

using Section = std::map<std::string, std::string>;  // upper-cased key to value

Section ReadDefaultsSection(std::string_view contents) {
    Section section;
    bool in_defaults = false;
    for (const auto& raw : text::SplitLines(contents)) {
        const std::string_view line = text::TrimView(raw);
        if (line.empty() || line.front() == ';') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            in_defaults = close != std::string_view::npos &&
                          text::EqualsIgnoreCase(text::TrimView(line.substr(1, close - 1)), "Defaults");
            continue;
        }
        if (!in_defaults) continue;
        const auto split = text::SplitAt(line, '=');
        if (!split.found) continue;
        std::string_view value = text::TrimView(split.after);
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            value = value.substr(1, value.size() - 2);
        }
        section.emplace(text::ToUpper(text::TrimView(split.before)), std::string(value));
    }
    return section;
}

std::optional<std::string> Find(const Section& section, std::string_view key) {
    const auto found = section.find(text::ToUpper(key));
    if (found == section.end()) return std::nullopt;
    return found->second;
}

std::string ReadString(const Section& section, std::string_view key, std::string_view default_value) {
    return Find(section, key).value_or(std::string(default_value));
}

// A decimal number, or hexadecimal after "0x"; the default when it is neither.
int ReadInteger(const Section& section, std::string_view key, int default_value) {
    const auto value = Find(section, key);
    if (!value) return default_value;
    if (value->size() > 2 && (*value)[0] == '0' && ((*value)[1] == 'x' || (*value)[1] == 'X')) {
        std::size_t used = 0;
        try {
            const unsigned long parsed = std::stoul(value->substr(2), &used, 16);
            if (used == value->size() - 2 && parsed <= 0x7FFFFFFFul) return static_cast<int>(parsed);
        } catch (const std::exception&) {
        }
        return default_value;
    }
    return text::ParseInt32(*value).value_or(default_value);
}

// Our own limits take their default for a value that would switch them off.
int ReadPositive(const Section& section, std::string_view key, int default_value) {
    const int value = ReadInteger(section, key, default_value);
    return value > 0 ? value : default_value;
}

}  // namespace

HttpIni ParseHttpIni(std::string_view contents) {
    const Section section = ReadDefaultsSection(contents);
    HttpIni ini;
    ini.BindPort = ReadInteger(section, "BindPort", 0);
    ini.BindIP = text::CutTo(ReadString(section, "BindIP", "127.0.0.1"), 15);
    ini.LogCut = ReadInteger(section, "LogCut", corvane::kDefaultLogCut);
    ini.WebRoot = Find(section, "WebRoot");
    ini.CorvDir = text::CutTo(ReadString(section, "CorvDir", "\\corvane\\"), 255);
    ini.Autostart = ReadString(section, "Autostart", "0");
    ini.ModulePauseControl = ReadString(section, "ModulePauseControl", "0");
    ini.PageCharset = ReadString(section, "PageCharset", "");
    ini.AuditLogFile = ReadString(section, "AuditLogFile", "audit.log");

    http::RequestLimits defaults;
    ini.Limits.MaxHeaderBytes = static_cast<std::size_t>(
        ReadPositive(section, "MaxHeaderBytes", static_cast<int>(defaults.MaxHeaderBytes)));
    ini.Limits.MaxBodyBytes = static_cast<std::size_t>(
        ReadPositive(section, "MaxBodyBytes", static_cast<int>(defaults.MaxBodyBytes)));
    ini.Limits.MaxConnections = ReadPositive(section, "MaxConnections", defaults.MaxConnections);
    ini.Limits.MaxConnectionsPerClient =
        ReadPositive(section, "MaxConnectionsPerClient", defaults.MaxConnectionsPerClient);
    ini.Limits.RequestTimeout = ReadPositive(section, "RequestTimeout", defaults.RequestTimeout);
    ini.Limits.HeaderTimeout = ReadPositive(section, "HeaderTimeout", defaults.HeaderTimeout);

    const http::LoginThrottleSettings throttle;
    ini.LoginThrottle.failures_allowed =
        ReadPositive(section, "LoginFailuresAllowed", throttle.failures_allowed);
    ini.LoginThrottle.window_seconds = ReadPositive(section, "LoginFailureWindow", throttle.window_seconds);
    ini.LoginThrottle.failures_per_address =
        ReadPositive(section, "LoginFailuresPerAddress", throttle.failures_per_address);
    ini.AuthLogFile = ReadString(section, "AuthLogFile", "");
    ini.SignIn = text::Trim(ReadString(section, "SignIn", ini.SignIn));
    ini.Sessions.idle_minutes = ReadPositive(section, "SessionIdleTimeout", ini.Sessions.idle_minutes);
    ini.Sessions.lifetime_minutes = ReadPositive(section, "SessionLifetime", ini.Sessions.lifetime_minutes);
    ini.BasicChangesNeedHeader = text::Trim(ReadString(section, "BasicChangesNeedHeader", "1")) != "0";
    ini.RequireSecondFactor = ReadString(section, "RequireSecondFactor", "");
    ini.AuthSecretsFile = ReadString(section, "AuthSecretsFile", ini.AuthSecretsFile);
    ini.RequestLogFile = ReadString(section, "RequestLogFile", "");
    ini.RequestLogDays = ReadPositive(section, "RequestLogDays", ini.RequestLogDays);
    ini.TLSPort = ReadInteger(section, "TLSPort", 0);
    if (ini.TLSPort < 0 || ini.TLSPort > 65535) ini.TLSPort = 0;
    ini.TLSCertificate = ReadString(section, "TLSCertificate", "");
    ini.TLSKey = ReadString(section, "TLSKey", "");
    ini.TLSCertificateThumbprint = ReadString(section, "TLSCertificateThumbprint", "");
    ini.RedirectToTLS = ReadString(section, "RedirectToTLS", "0");
    ini.MetricsToken = ReadString(section, "MetricsToken", "");
    ini.MetricsCacheSeconds = ReadInteger(section, "MetricsCacheSeconds", ini.MetricsCacheSeconds);
    if (ini.MetricsCacheSeconds < 0) ini.MetricsCacheSeconds = 0;

    for (char drive = 'A'; drive <= 'Z'; ++drive) {
        const auto folder = Find(section, std::string("Drive") + drive);
        if (folder && !folder->empty()) ini.Drives[drive] = *folder;
    }
    return ini;
}

}  // namespace host
