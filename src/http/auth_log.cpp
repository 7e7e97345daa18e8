// The record of failed logins.
#include "http/auth_log.h"

#include <cstdio>
#include <mutex>

namespace http {
namespace {

std::string LogSafe(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string safe;
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '%') {
            safe += '%';
            safe += kHex[byte >> 4];
            safe += kHex[byte & 0x0F];
        } else {
            safe += c;
        }
    }
    return safe;
}

}  // namespace

std::string LoginFailureText(const LoginFailure& failure) {
    return "login failed: peer=" + LogSafe(failure.peer) + " user=\"" + LogSafe(failure.user) +
           "\" reason=" + std::string(LoginFailureReasonText(failure.reason));
}

std::string AuthLogLine(const platform::LocalTime& time, const LoginFailure& failure) {
    const int offset = time.utc_offset_minutes < 0 ? -time.utc_offset_minutes : time.utc_offset_minutes;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return std::string(stamp) + " " + LoginFailureText(failure) + "\n";
}

void AuthLog::Record(const LoginFailure& failure) const {
    session_list_.Append(LoginFailureText(failure));
    if (file_.empty()) return;
    // One write per line, and one at a time within the server: under Wine the system's append let
    // lines that threads wrote at once overwrite each other.
    platform::Result<void> written;
    {
        std::lock_guard lock(append_);
        written = files_.AppendToFile(file_, AuthLogLine(clock_->Now(), failure));
    }
    if (!written.ok()) session_list_.Append(platform::Describe(written.Error()));
}

}  // namespace http
