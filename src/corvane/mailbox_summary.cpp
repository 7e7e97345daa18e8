// The mailbox list's summary of each user.
#include "corvane/mailbox_summary.h"

#include "corvane/read_file.h"
#include "text/path_component.h"

namespace corvane {
namespace {

void ReadSettingsFiles(const platform::Files& files, const std::string& folder, MailboxSummary& summary) {
    const auto file = [&folder](std::string_view name) { return folder + "\\" + std::string(name); };
    // The same choice as the autoreply form: a rule without its text is no reply.
    if (files.FileExists(file("AREPLY.CFG"))) {
        if (files.FileExists(file("AR.TXT"))) {
            summary.autoreply = AutoreplyState::kDated;
            summary.dates = ReadAutoreplyDates(ReadFileToString(files, file("AREPLY.CFG")));
        }
    } else if (files.FileExists(file("AREPLY.CV"))) {
        summary.autoreply = AutoreplyState::kUntilCancelled;
    }
    if (files.FileExists(file("FORWARD")))
        summary.forward = ReadForwardFile(ReadFileToString(files, file("FORWARD")));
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
        summary.figures = CountMailboxFiles(files, folder + "\\");
        ReadSettingsFiles(files, folder, summary);
    }
    return summary;
}

std::vector<MailboxSummary> SummariseMailboxes(const platform::Files& files,
                                               const CorvaneSettings& settings) {
    std::vector<MailboxSummary> summaries;
    for (auto& user : ReadUserList(files, settings))
        summaries.push_back(SummariseMailbox(files, settings, std::move(user)));
    return summaries;
}

}  // namespace corvane
