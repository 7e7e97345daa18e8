// Mailbox folder names and the password that each mailbox folder's PASSWD.CV holds.
#include "corvane/password_file.h"

#include "corvane/ini_list.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kMaxName = 80;
constexpr std::size_t kShortName = 8;

}  // namespace

std::string MailboxFolderName(const CorvaneSettings& settings, std::string_view mailbox) {
    std::string name = text::CutTo(text::TrimView(mailbox), kMaxName);
    // Corvane's 8.3 mode names the folder after the first eight characters only.
    if (settings.ShortMailboxNames && name.size() > kShortName) name.resize(kShortName);
    return name;
}

std::string GetMailboxPassword(CorvaneContext& context, const CorvaneSettings& settings,
                               std::string_view folder) {
    const std::string& root = settings.MailboxRoot;
    if (root.empty()) {
        LogMessage(context, "Cannot log in; mailbox directory not found", false);
        return {};
    }
    const std::string file = root + text::CutTo(folder, kMaxName) + "\\PASSWD.CV";
    const auto text = context.texts.Read(context.machine.files, file);
    return TIniList::FromText(text.ok() ? std::string_view(*text.Value()) : std::string_view(), ':')
        .FindValue("", "POP3_ACCESS");
}

}  // namespace corvane
