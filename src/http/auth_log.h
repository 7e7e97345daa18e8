// The record of failed logins: a line in the session list for the operator and, when AuthLogFile
// names a file, the same line with its time appended there, in one fixed form that tools such as
// fail2ban match to block an address:
//
//   2026-12-29T21:50:07+01:00 login failed: peer=192.0.2.7 user="alice" reason=wrong-password
//
// The reason is wrong-password or throttled. The user name is the mailbox the login names, as the
// login resolves it (trimmed and cut, as it was sent in letter case), with '"', '%', and every byte
// outside printable ASCII written as %XX, so the line is always one line. No password is ever
// written.
#pragma once

#include <memory>
#include <mutex>
#include <string>

#include "http/auth.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/log_list.h"

namespace http {

// "login failed: peer=... user="..." reason=...", without time or line end.
std::string LoginFailureText(const LoginFailure& failure);

// The file's line: the time (ISO 8601 with its offset from UTC), a blank, the text and "\n".
std::string AuthLogLine(const platform::LocalTime& time, const LoginFailure& failure);

class AuthLog {
public:
    // file: AuthLogFile as the files layer takes it; empty writes no file.
    AuthLog(const platform::Files& files, std::shared_ptr<const platform::Clock> clock, std::string file,
            text::LogList& session_list)
        : files_(files), clock_(std::move(clock)), file_(std::move(file)), session_list_(session_list) {}

    void Record(const LoginFailure& failure) const;

private:
    const platform::Files& files_;
    const std::shared_ptr<const platform::Clock> clock_;
    const std::string file_;
    text::LogList& session_list_;
    mutable std::mutex append_;
};

}  // namespace http
