// The mailbox list's summary of each user.
#include "corvane/mailbox_summary.h"

#include <optional>

#include "corvane/read_file.h"
#include "text/path_component.h"
#include "text/text.h"

namespace corvane {
namespace {

// The settings files are found in the folder's listing, in any letter case as Windows opens them, so
// that one not there costs nothing, however many mailboxes there are.
void ReadSettingsFiles(const platform::Files& files, const std::string& folder,
                       const std::vector<platform::FolderEntry>& entries, MailboxSummary& summary) {
    const auto find = [&](std::string_view name) -> std::optional<std::string> {
        for (const auto& entry : entries) {
            if (!entry.is_folder && text::EqualsIgnoreCase(entry.name, name))
                return folder + "\\" + entry.name;
        }
        return std::nullopt;
    };
    // The same choice as the autoreply form: a rule without its text is no reply.
    if (const auto rule = find("AREPLY.CFG")) {
        if (find("AR.TXT")) {
            summary.autoreply = AutoreplyState::kDated;
            summary.dates = ReadAutoreplyDates(ReadFileToString(files, *rule));
        }
    } else if (find("AREPLY.CV")) {
        summary.autoreply = AutoreplyState::kUntilCancelled;
    }
    if (const auto forward = find("FORWARD"))
        summary.forward = ReadForwardFile(ReadFileToString(files, *forward));
}

}  // namespace

MailboxSummary SummariseMailbox(const platform::Files& files, const CorvaneSettings& settings,
                                UserEntry user) {
    MailboxSummary summary;
    std::string name = user.mailbox;
    if (settings.ShortMailboxNames && name.size() > 8) name.resize(8);
    summary.user = std::move(user);
    // A name that is not one folder name has no folder, inside the mailbox root or outside it.
    const std::string folder = settings.MailboxRoot + name;
    summary.folder_exists =
        !settings.MailboxRoot.empty() && text::IsOnePathComponent(name) && files.FolderExists(folder);
    if (summary.folder_exists) {
        const std::vector<platform::FolderEntry> entries = files.ListFolder(folder + "\\").ValueOr({});
        summary.figures = FiguresOfEntries(entries);
        ReadSettingsFiles(files, folder, entries, summary);
    }
    return summary;
}

std::vector<MailboxSummary> SummariseMailboxes(const platform::Files& files, const CorvaneSettings& settings,
                                               const std::function<bool(const UserEntry&)>& wanted) {
    std::vector<MailboxSummary> summaries;
    for (auto& user : ReadUserList(files, settings)) {
        if (wanted && !wanted(user)) continue;
        summaries.push_back(SummariseMailbox(files, settings, std::move(user)));
    }
    return summaries;
}

}  // namespace corvane
