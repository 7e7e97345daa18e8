// The user list and the password files, rewritten whole so a reader never sees half a file.
#include "mailbox_files.h"

#include <algorithm>
#include <string>
#include <vector>

#include "corvane/password_file.h"
#include "corvane/users.h"
#include "installation.h"
#include "text/path_component.h"
#include "text/text.h"

namespace standin {
namespace {

bool HasControlCharacter(std::string_view s) {
    return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 32; });
}

}  // namespace

CommandResult RegisterUser(const platform::Files& files, const corvane::CorvaneSettings& settings,
                           std::string_view parameter) {
    const auto [folder, full_name, found] = text::SplitAt(parameter, '|');
    if (!found || !text::IsOnePathComponent(folder) || folder.find(';') != std::string_view::npos ||
        HasControlCharacter(full_name)) {
        return Refused("Invalid user parameter");
    }
    if (settings.MailboxRoot.empty() || !files.FolderExists(settings.MailboxRoot))
        return Refused("Mailbox directory not found");

    const std::string list = InFolder(settings.MailboxRoot, "CMAIL.USR");
    const platform::Result<std::string> read = files.ReadFile(list);
    if (!read.ok() && !read.Failed(platform::ErrorKind::kNotFound)) return Refused("Cannot read CMAIL.USR");
    std::string contents = read.ValueOr({});
    for (const auto& line : text::SplitLines(contents)) {
        const auto mailbox = text::SplitAt(text::SplitAt(line, ';').after, ';').before;
        if (text::EqualsIgnoreCase(mailbox, folder))
            return Refused("User " + std::string(folder) + " already exists");
    }
    if (!contents.empty() && contents.back() != '\n' && contents.back() != '\r') contents += "\r\n";
    contents += "U;" + std::string(folder) + ";" + std::string(full_name) + "\r\n";
    if (!files.ReplaceFileContents(list, contents).ok()) return Refused("Cannot write CMAIL.USR");
    return Done("User " + std::string(folder) + " registered");
}

CommandResult SetMailboxPassword(const platform::Files& files, const corvane::CorvaneSettings& settings,
                                 std::string_view parameter) {
    const auto [name, password, found] = text::SplitAt(parameter, '|');
    const std::string folder = corvane::MailboxFolderName(settings, name);
    if (!found || !text::IsOnePathComponent(folder)) return Refused("Invalid password parameter");
    // A line end in the password would make a line of its own in the file.
    if (password.empty() || HasControlCharacter(password)) return Refused("Invalid password");
    if (settings.MailboxRoot.empty() || !files.FolderExists(InFolder(settings.MailboxRoot, folder)))
        return Refused("Mailbox " + folder + " not found");

    const std::string file = InFolder(InFolder(settings.MailboxRoot, folder), "PASSWD.CV");
    platform::Result<std::string> read = files.ReadFile(file);
    std::string contents;
    if (read.Failed(platform::ErrorKind::kNotFound)) {
        contents = corvane::NewPasswordFile(password);
    } else if (!read.ok()) {
        return Refused("Cannot read the password file of " + folder);
    } else {
        std::vector<std::string> lines = text::SplitLines(read.Value());
        const std::string access_line = "POP3_access: " + std::string(password);
        const auto access = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            const auto split = text::SplitAt(line, ':');
            return split.found && text::EqualsIgnoreCase(text::TrimView(split.before), "POP3_access");
        });
        if (access != lines.end()) {
            *access = access_line;
        } else {
            lines.push_back(access_line);
        }
        for (const auto& line : lines)
            contents.append(line).append("\r\n");
    }
    if (!files.ReplaceFileContents(file, contents).ok())
        return Refused("Cannot write the password file of " + folder);
    return Done("Password changed for " + folder);
}

}  // namespace standin
