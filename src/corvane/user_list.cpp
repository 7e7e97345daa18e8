// The user list.
#include "corvane/user_list.h"

#include "text/text.h"

namespace corvane {

std::vector<UserEntry> ReadUserList(const platform::Files& files, const CorvaneSettings& settings) {
    std::vector<UserEntry> users;
    if (settings.MailboxRoot.empty()) return users;
    const platform::Result<std::string> contents = files.ReadFile(settings.MailboxRoot + "CMAIL.USR");
    if (!contents.ok()) return users;
    for (const auto& line : text::SplitLines(contents.Value())) {
        const auto mailbox_and_name = text::SplitAt(text::SplitAt(line, ';').after, ';');
        if (mailbox_and_name.before.empty()) continue;
        users.push_back({std::string(mailbox_and_name.before), text::Trim(mailbox_and_name.after)});
    }
    return users;
}

std::string LookupFullName(const platform::Files& files, const CorvaneSettings& settings,
                           std::string_view name) {
    for (auto& user : ReadUserList(files, settings)) {
        if (text::EqualsIgnoreCase(user.mailbox, name)) return std::move(user.full_name);
    }
    return {};
}

}  // namespace corvane
