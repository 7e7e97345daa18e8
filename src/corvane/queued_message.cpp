// The trace of a queued message starts from what its queue files say about it.
#include "corvane/queued_message.h"

#include <algorithm>

#include "corvane/queue_report.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kIdLength = 8;

std::string TrimmedValue(const std::vector<std::string>& lines, std::string_view key) {
    for (const auto& line : lines) {
        const text::SplitPair pair = text::SplitAt(line, ':');
        if (pair.found && text::EqualsIgnoreCase(pair.before, key)) return text::Trim(pair.after);
    }
    return {};
}

std::optional<QueuedMessage> FindIn(const platform::Files& files, const std::string& folder,
                                    std::string_view id) {
    const std::vector<platform::FolderEntry> entries = files.ListFolder(folder).ValueOr({});
    const std::string data_name = std::string(id) + ".QDF";
    // The listing, not a lookup of the name, gives the size and time the queue list shows.
    const auto entry = std::find_if(entries.begin(), entries.end(), [&](const platform::FolderEntry& e) {
        return !e.is_folder && text::EqualsIgnoreCase(e.name, data_name);
    });
    if (entry == entries.end()) return std::nullopt;
    QueuedMessage message;
    const QueueMessage described =
        DescribeQueueMessage(files, folder, entry->name, entry->size, entry->modified);
    message.line = described.line.substr(0, described.line.size() - 2);
    const platform::Result<std::string> control = files.ReadFile(
        folder + "\\" + entry->name.substr(0, kIdLength) + ".QCF", platform::Sharing::kFullSharing);
    if (control.ok()) {
        message.control_lines = text::SplitLines(control.Value());
        message.sender = TrimmedValue(message.control_lines, "FR");
        message.first_recipient = TrimmedValue(message.control_lines, "BA");
    }
    return message;
}

void ListIn(const platform::Files& files, const std::string& folder, bool smtp_queue,
            std::vector<ListedMessage>& messages) {
    for (const auto& entry : files.ListFolder(folder).ValueOr({})) {
        // As the queue report counts them.
        if (entry.is_folder || entry.hidden || entry.system || !entry.name.ends_with(".QDF")) continue;
        ListedMessage message{smtp_queue,    entry.name.substr(0, kIdLength), {}, {}, entry.size,
                              entry.modified};
        const platform::Result<std::string> control =
            files.ReadFile(folder + "\\" + message.id + ".QCF", platform::Sharing::kFullSharing);
        if (control.ok()) {
            const std::vector<std::string> lines = text::SplitLines(control.Value());
            message.sender = TrimmedValue(lines, "FR");
            message.first_recipient = TrimmedValue(lines, "BA");
        }
        messages.push_back(std::move(message));
    }
}

}  // namespace

std::vector<ListedMessage> ListQueuedMessages(const platform::Files& files, const CorvaneSettings& settings) {
    std::vector<ListedMessage> messages;
    ListIn(files, settings.MailQueueDir, false, messages);
    if (settings.SmtpQueueDir != settings.MailQueueDir) ListIn(files, settings.SmtpQueueDir, true, messages);
    return messages;
}

bool IsQueueId(std::string_view id) {
    if (id.empty() || id.size() > kIdLength) return false;
    for (const char c : id) {
        const bool letter_or_digit =
            (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        if (!letter_or_digit) return false;
    }
    return true;
}

std::optional<QueuedMessage> FindQueuedMessage(const platform::Files& files, const CorvaneSettings& settings,
                                               std::string_view id) {
    if (!IsQueueId(id)) return std::nullopt;
    if (auto message = FindIn(files, settings.MailQueueDir, id)) return message;
    if (settings.SmtpQueueDir == settings.MailQueueDir) return std::nullopt;
    auto message = FindIn(files, settings.SmtpQueueDir, id);
    if (message) message->smtp_queue = true;
    return message;
}

}  // namespace corvane
