// What the system knows about Corvane's installation, read from Corvane's own files.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace corvane {

// Corvane's log file name patterns, with the markers ~Y, ~M, ~D and ~W.
struct LogPatterns {
    std::string core;         // [Corvane] logfile
    std::string smtp_e2e;     // [CorvaneE] logfile, the SMTP end-to-end client
    std::string smtp_relay;   // [CorvaneC] logfile, the SMTP relay client
    std::string pop3;         // [CorvaneP] logfile
    std::string imap;         // [CorvaneI] logfile
    std::string smtp_server;  // [CorvaneS] logfile
    std::string maiser;       // [Maiser] Logfile
    std::string junkward;     // [Junkward] logfile of junkward.ini
    std::string holdgate;     // [Holdgate] logfile of Holdgate.ini
    std::string scanmoat;     // [Scanmoat] LogFile of Scanmoat.ini
};

// Bit i belongs to the i-th letter of this text.
inline constexpr std::string_view kProtocolLetters = "SPECDHFWXIB";

struct CorvaneSettings {
    std::string CorvaneDir;  // empty: Corvane not found; else ends with a backslash
    std::string CorvaneVersion;
    std::string MailQueueDir;
    std::string SmtpQueueDir;
    std::string MailboxRoot;
    bool ShortMailboxNames = false;
    LogPatterns Logs;
    std::string MaiserPasswordFile;
    std::string PostmasterName;  // upper-cased
    std::string AliasFile;       // upper-cased
    std::string ScratchDir;      // upper-cased
    std::string HostName;
    std::string PostmasterPassword;
};

}  // namespace corvane
