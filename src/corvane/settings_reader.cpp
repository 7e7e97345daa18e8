// Finds Corvane's folder and reads its version and settings from corvane.ini and the daemons' ini files.
#include "corvane/settings_reader.h"

#include <cstdio>

#include "corvane/ini_list.h"
#include "corvane/password_file.h"
#include "corvane/ver_info.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::string_view kBaseDirKey = "SOFTWARE\\Classes\\Software\\Corvane\\BaseDir";
constexpr std::size_t kMaxPath = 255;
constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxVersion = 6;

std::string PathText(std::string_view path) {
    return text::CutTo(path, kMaxPath);
}

// Removes the first occurrence of marker; true when there was one.
bool RemoveFirst(std::string& s, std::string_view marker) {
    const std::size_t at = s.find(marker);
    if (at == std::string::npos) return false;
    s.erase(at, marker.size());
    return true;
}

void ReadVersion(CorvaneContext& context, CorvaneSettings& s) {
    const TVerInfo info(context.machine.files, s.CorvaneDir + "corvane.exe");
    if (!info.HasVerInfo) return;
    const std::uint32_t high = info.FixedFileInfo[4];
    const std::uint32_t low = info.FixedFileInfo[5];
    const int major = static_cast<int>(high >> 16);
    const int minor = static_cast<int>(high & 0xFFFF);
    const int release = static_cast<int>(low >> 16);
    const int build = static_cast<int>(low & 0xFFFF);

    char line[64];
    std::snprintf(line, sizeof line, "Corvane version %d.%d.%d.%d found.", major, minor, release, build);
    LogMessage(context, line, false);
    char version[32];
    std::snprintf(version, sizeof version, "%d.%d%d", major, minor, release);
    s.CorvaneVersion = text::CutTo(version, kMaxVersion);
}

void ReadCorvaneIni(const CorvaneContext& context, CorvaneSettings& s) {
    const std::string& dir = s.CorvaneDir;
    const TIniList ini(context.machine.files, dir + "corvane.ini", ':');
    const auto path = [&](std::string_view section, std::string_view key, std::string_view default_value) {
        return PathText(ini.ReadString(section, key, default_value));
    };

    s.MailQueueDir = path("General", "mailqueue", dir + "QUEUE");
    s.SmtpQueueDir = path("General", "smtpqueue", dir + "QUEUE");
    std::string mailbox_root = ini.ReadString("General", "newmail_path", dir + "MAIL\\");
    RemoveFirst(mailbox_root, "~N");
    s.ShortMailboxNames = RemoveFirst(mailbox_root, "~8");
    s.MailboxRoot = PathText(mailbox_root);

    s.Logs.core = path("Corvane", "logfile", dir + "LOGS\\CORV~Y~M.LOG");
    s.Logs.smtp_e2e = path("CorvaneE", "logfile", dir + "LOGS\\SMTE~Y~M.LOG");
    s.Logs.smtp_relay = path("CorvaneC", "logfile", dir + "LOGS\\SMTC~Y~M.LOG");
    s.Logs.pop3 = path("CorvaneP", "logfile", dir + "LOGS\\POP~Y~M.LOG");
    s.Logs.imap = path("CorvaneI", "logfile", dir + "LOGS\\IMAP~Y~M.LOG");
    s.Logs.smtp_server = path("CorvaneS", "logfile", dir + "LOGS\\SMTP~Y~M.LOG");
    s.Logs.maiser = path("Maiser", "Logfile", dir + "LOGS\\MAISER.LOG");
    s.MaiserPasswordFile = path("Maiser", "Admin_Passwords", "");

    s.PostmasterName = text::CutTo(text::ToUpper(ini.ReadString("Corvane", "postmaster", "Admin")), kMaxName);
    s.AliasFile = PathText(text::ToUpper(ini.ReadString("Corvane", "aliasfile", "")));
    s.ScratchDir = PathText(text::ToUpper(ini.ReadString("Corvane", "scratch", "")));
    s.HostName = ini.ReadString("General", "myname", "host");
}

struct DaemonLog {
    std::string_view tested_file;
    std::string_view opened_file;
    std::string_view section;
    std::string_view key;
    std::string_view default_name;
    std::string LogPatterns::*pattern;
};

// Junkward's existence test and open spell its file differently; Windows sees one file.
constexpr DaemonLog kDaemonLogs[] = {
    {"Junkward.ini", "junkward.ini", "Junkward", "logfile", "LOGS\\jw~Y~W.LOG", &LogPatterns::junkward},
    {"Holdgate.ini", "Holdgate.ini", "Holdgate", "logfile", "LOGS\\hg~Y~W.LOG", &LogPatterns::holdgate},
    {"Scanmoat.ini", "Scanmoat.ini", "Scanmoat", "LogFile", "LOGS\\sm~Y~W.log", &LogPatterns::scanmoat},
};

void ReadDaemonLogs(const CorvaneContext& context, CorvaneSettings& s) {
    const std::string& dir = s.CorvaneDir;
    for (const auto& daemon : kDaemonLogs) {
        // A daemon that is not installed (any more) keeps the pattern of an earlier reading.
        if (!context.machine.files.FileExists(dir + std::string(daemon.tested_file))) continue;
        const TIniList ini(context.machine.files, dir + std::string(daemon.opened_file), '=');
        s.Logs.*daemon.pattern =
            PathText(ini.ReadString(daemon.section, daemon.key, dir + std::string(daemon.default_name)));
    }
}

}  // namespace

std::string LocateCorvane(const CorvaneContext& context, std::string_view configured_folder) {
    std::string folder;
    const std::string base_dir = context.machine.registry.ReadMachineString(kBaseDirKey, "").value_or("");
    if (!base_dir.empty() && context.machine.files.FolderExists(base_dir)) {
        folder = base_dir;
    } else if (context.machine.files.FolderExists(configured_folder)) {
        folder = configured_folder;
    }
    folder = PathText(folder);
    // "C:" stands for the drive's current folder and must stay as it is.
    if (folder.size() > 2 && folder.back() != '\\') folder = PathText(folder + "\\");
    return folder;
}

void ReadCorvaneSettings(CorvaneContext& context) {
    CorvaneSettings s = *context.Settings();
    if (s.CorvaneDir.empty()) {
        LogMessage(context, "WARNING: Corvane not found on this computer!", false);
        return;
    }
    ReadVersion(context, s);
    ReadCorvaneIni(context, s);

    const std::string password = GetMailboxPassword(context, s, MailboxFolderName(s, s.PostmasterName));
    s.PostmasterPassword = text::CutTo(password, kMaxName);
    LogMessage(context, "Corvane settings retrieved.", false);

    ReadDaemonLogs(context, s);
    context.SetSettings(std::move(s));
    LogMessage(context, "Standard daemon settings retrieved.", false);
}

std::uint16_t ReadLoadedProtocols(const CorvaneContext& context, const CorvaneSettings& settings) {
    // Without Corvane's folder the name below would be looked up in the current folder.
    if (settings.CorvaneDir.empty()) return 0;
    // '#' as separator makes every line a key, so a DLL path with its drive colon stays whole.
    const auto text = context.texts.Read(context.machine.files, settings.CorvaneDir + "corvane.ini");
    const TIniList ini =
        TIniList::FromText(text.ok() ? std::string_view(*text.Value()) : std::string_view(), '#');
    const std::string section = text::ToUpper(ini.ReadSection("Protocols", false));
    std::uint16_t loaded = 0;
    for (std::size_t i = 0; i < kProtocolLetters.size(); ++i) {
        const std::string module = std::string("CORVANE") + kProtocolLetters[i];
        if (section.find(module) != std::string::npos)
            loaded = static_cast<std::uint16_t>(loaded | (1u << i));
    }
    return loaded;
}

}  // namespace corvane
