// Mailbox logins, password changes and new users.
#include "corvane/users.h"

#include <vector>

#include "corvane/command_pipe.h"
#include "corvane/password_file.h"
#include "crypto/constant_time.h"
#include "platform/date_text.h"
#include "text/control_characters.h"
#include "text/named_error.h"
#include "text/path_component.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxName = 80;
constexpr std::size_t kMaxMaiserPassword = 78;

// The lines of a text file; none when it does not exist. One that exists but cannot be opened
// ends the operation, as a failed load would.
std::vector<std::string> LoadLines(const platform::Files& files, const std::string& path) {
    const platform::Result<std::string> contents = files.ReadFile(path);
    if (contents.ok()) return text::SplitLines(contents.Value());
    if (contents.Failed(platform::ErrorKind::kNotFound)) return {};
    throw text::FileOpenError(platform::Describe(contents.Error()));
}

std::string JoinLines(const std::vector<std::string>& lines) {
    std::string out;
    for (const auto& line : lines)
        out.append(line).append("\r\n");
    return out;
}

// Writes a whole file so that a crash leaves the old or the new content; a failure is logged.
bool SaveFile(CorvaneContext& context, const std::string& path, std::string_view contents) {
    const platform::Result<void> saved = context.machine.files.ReplaceFileContents(path, contents);
    if (saved.ok()) return true;
    LogMessage(context, platform::Describe(saved.Error()), false);
    return false;
}

bool CommandInterfaceUp(const CorvaneContext& context) {
    return context.pipe != nullptr && context.pipe->Connected();
}

// Sends one command to Corvane's command interface and logs its reply, whatever it says; without
// a reply the change may still happen, and a reply that refuses it is a failure.
ChangeOutcome AskCorvane(CorvaneContext& context, int command, std::string_view parameter) {
    const auto id = TPipeClientWrapper::NewRequestId();
    context.pipe->SendCommand(command, id, parameter);
    const auto reply = context.pipe->WaitReply(id);
    if (!reply) {
        LogMessage(context, "Command " + std::to_string(command) + " " + std::string(kSentNotConfirmed),
                   true);
        return ChangeOutcome::kUnconfirmed;
    }
    LogMessage(context, *reply, true);
    return TPipeClientWrapper::IsRefusal(*reply) ? ChangeOutcome::kFailed : ChangeOutcome::kDone;
}

// A value of a line-based file, or of a command line, holds no control character: a line end in
// it would start a line of its own. The forms refuse such values first; this keeps every writer
// here to it.
bool Storable(CorvaneContext& context, std::string_view what, std::string_view value) {
    if (!text::HoldsControlCharacter(value)) return true;
    LogMessage(context, std::string(what) + " holds a control character; nothing written", false);
    return false;
}

// The new mailbox's folder with its password file; false, logged, when the folder exists or
// cannot be made.
bool MakeMailboxFolder(CorvaneContext& context, const CorvaneSettings& settings, const std::string& user,
                       const std::string& folder, std::string_view password) {
    // A bar cannot stand in a Windows file name, and it would split Corvane's command 601.
    if (!text::IsOnePathComponent(folder) || folder.find('|') != std::string::npos) {
        LogMessage(context, "Unable to create mailbox directory for " + user, false);
        return false;
    }
    const std::string folder_path = settings.MailboxRoot + folder;
    if (context.machine.files.FolderExists(folder_path)) {
        LogMessage(context, "Error, mailbox " + folder + " already exists", false);
        return false;
    }
    if (!context.machine.files.CreateFolder(folder_path).ok()) {
        LogMessage(context, "Unable to create mailbox directory for " + user, false);
        return false;
    }
    return SaveFile(context, folder_path + "\\PASSWD.CV", NewPasswordFile(text::CutTo(password, kMaxName)));
}

}  // namespace

bool CheckMailboxLogin(CorvaneContext& context, const CorvaneSettings& settings, std::string_view name,
                       std::string_view password) {
    if (password.empty()) return false;
    const std::string folder = MailboxFolderName(settings, text::CutTo(name, kMaxName));
    if (!text::IsOnePathComponent(folder)) return false;
    if (settings.MailboxRoot.empty()) {
        LogMessage(context, "Cannot log in; mailbox directory not found", false);
        return false;
    }
    if (!context.machine.files.FolderExists(settings.MailboxRoot + folder)) return false;
    const std::string given = text::CutTo(password, kMaxName);
    const std::string own = GetMailboxPassword(context, settings, folder);
    // Both compared whole, so the time of the answer tells nothing of either password.
    const bool own_matches = !own.empty() && crypto::ConstantTimeEquals(given, own);
    const bool postmaster_matches = !settings.PostmasterPassword.empty() &&
                                    crypto::ConstantTimeEquals(given, settings.PostmasterPassword);
    return own_matches || postmaster_matches;
}

ChangeOutcome ChangeMailboxPassword(CorvaneContext& context, const CorvaneSettings& settings,
                                    std::string_view name, std::string_view password) {
    if (!Storable(context, "The mailbox name", name) || !Storable(context, "The password", password))
        return ChangeOutcome::kFailed;
    if (CommandInterfaceUp(context)) {
        return AskCorvane(context, kCommandPassword,
                          text::CutTo(name, kMaxName) + "|" + text::CutTo(password, kMaxName));
    }
    if (settings.MailboxRoot.empty()) {
        LogMessage(context, "Mailbox directory not found", false);
        return ChangeOutcome::kFailed;
    }
    const std::string folder = text::CutTo(name, kMaxName);
    if (!text::IsOnePathComponent(folder)) return ChangeOutcome::kFailed;
    const std::string path = settings.MailboxRoot + folder + "\\PASSWD.CV";
    std::vector<std::string> lines = LoadLines(context.machine.files, path);
    for (auto& line : lines) {
        const auto split = text::SplitAt(line, ':');
        if (!split.found || !text::EqualsIgnoreCase(text::TrimView(split.before), "POP3_ACCESS")) continue;
        line = "POP3_ACCESS: " + text::CutTo(password, kMaxName);
        if (!SaveFile(context, path, JoinLines(lines))) return ChangeOutcome::kFailed;
        LogMessage(context, "Changing password for " + folder, false);
        return ChangeOutcome::kDone;
    }
    return ChangeOutcome::kFailed;
}

std::string NewPasswordFile(std::string_view password) {
    return "# Corvane User Information File\r\nPOP3_access: " + std::string(password) +
           "\r\nAPOP_secret: \r\n";
}

std::string ReloadMessage(const CorvaneSettings& settings, std::string_view requesting_user,
                          std::string_view maiser_password, const platform::LocalTime& now) {
    const std::string user = text::CutTo(requesting_user, kMaxName);
    const std::string& host = settings.HostName;
    return JoinLines({
        "$$ " + user + "@" + host,
        "maiser@" + host,
        "",
        "From: Admin <" + user + "@" + host + ">",
        "To: maiser@" + host,
        "Date: " + platform::FormatRfc822Date(now),
        "Subject: Reload",
        "",
        "PASSWORD " + std::string(maiser_password),
        "RELOAD USERS",
    });
}

ChangeOutcome CreateUser(CorvaneContext& context, const CorvaneSettings& settings, std::string_view name,
                         std::string_view full_name, std::string_view password,
                         std::string_view requesting_user) {
    constexpr ChangeOutcome kFailed = ChangeOutcome::kFailed;
    if (settings.MailboxRoot.empty()) {
        LogMessage(context, "Mailbox directory not found", false);
        return kFailed;
    }
    const std::string user = text::Trim(text::CutTo(name, kMaxName));
    const std::string full = text::CutTo(full_name, kMaxName);
    if (!Storable(context, "The mailbox name", user) || !Storable(context, "The full name", full) ||
        !Storable(context, "The password", password))
        return kFailed;

    // Corvane registers the user itself when its command interface is up.
    if (CommandInterfaceUp(context)) {
        const std::string folder = MailboxFolderName(settings, user);
        if (!MakeMailboxFolder(context, settings, user, folder, password)) return kFailed;
        const ChangeOutcome outcome = AskCorvane(context, kCommandNewUser, folder + "|" + full);
        if (outcome != ChangeOutcome::kFailed) return outcome;
        // A user Corvane refuses leaves no folder behind that would pass for a mailbox.
        const std::string folder_path = settings.MailboxRoot + folder;
        platform::IgnoreFailure(context.machine.files.RemoveFile(folder_path + "\\PASSWD.CV"));
        if (!context.machine.files.RemoveFolder(folder_path).ok())
            LogMessage(context, "Unable to remove mailbox directory " + folder_path, false);
        return kFailed;
    }

    LogMessage(context, settings.MaiserPasswordFile, false);
    std::string maiser_password;
    if (!settings.MaiserPasswordFile.empty()) {
        const auto lines = LoadLines(context.machine.files, settings.MaiserPasswordFile);
        if (!lines.empty()) maiser_password = text::CutTo(text::TrimView(lines.front()), kMaxMaiserPassword);
    }
    if (maiser_password.empty()) {
        LogMessage(context, "Unable to create new user - password error:", false);
        LogMessage(context, "Define at least one mail server password!", false);
        return kFailed;
    }

    const std::string user_file = settings.MailboxRoot + "\\CMAIL.USR";
    std::vector<std::string> users = LoadLines(context.machine.files, user_file);
    if (users.empty()) {
        LogMessage(context, "User file not found or empty; new user " + user + " not created", false);
        return kFailed;
    }

    if (!MakeMailboxFolder(context, settings, user, MailboxFolderName(settings, user), password))
        return kFailed;

    users.push_back("U;" + user + ";" + full);
    if (!SaveFile(context, user_file, JoinLines(users))) return kFailed;
    LogMessage(context, "Creating user " + user, false);

    const std::string reload =
        ReloadMessage(settings, requesting_user, maiser_password, context.machine.clock.Now());
    if (!SaveFile(context, settings.MailQueueDir + "\\reload.101", reload)) return kFailed;
    LogMessage(context, "Reloading users", false);
    return ChangeOutcome::kDone;
}

}  // namespace corvane
