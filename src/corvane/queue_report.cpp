// Corvane's queues hold per message a data file (.QDF) and a control file (.QCF) of "key:value"
// lines; the mailbox root holds one folder per mailbox and the user list CMAIL.USR.
#include "corvane/queue_report.h"

#include <tuple>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "platform/date_text.h"
#include "platform/locale.h"
#include "text/named_error.h"
#include "text/text.h"

namespace corvane {
namespace {

constexpr std::size_t kIdLength = 8;
constexpr std::size_t kMaxQueueLine = 95;
constexpr std::size_t kMaxFileTime = 19;

struct QueueLabels {
    std::string_view messages;
    std::string_view files;
};
constexpr QueueLabels kMailQueueLabels{"Messages in queue: ", "Files in queue directory: "};
constexpr QueueLabels kSmtpQueueLabels{"Messages in SMTP queue: ", "Files in SMTP queue directory: "};

bool IsDataFile(std::string_view name) {
    return name.ends_with(".QDF");
}

// The value of the first line whose text before its first ":" is key (without regard to case),
// exactly as it follows the colon.
std::string_view ControlValue(const std::vector<std::string>& lines, std::string_view key) {
    for (const auto& line : lines) {
        const text::SplitPair pair = text::SplitAt(line, ':');
        if (pair.found && text::EqualsIgnoreCase(pair.before, key)) return pair.after;
    }
    return {};
}

// Inserts c before the position-th character (counted from 1). A value too short to have that
// character is left as it is, so a short control value cannot grow separators in odd places.
void InsertBefore(std::string& s, std::size_t position, char c) {
    if (position >= 1 && position <= s.size()) s.insert(position - 1, 1, c);
}

// YYMMDDhhmmss becomes 20YY-MM-DD hh:mm:ss.
std::string SubmittedText(std::string_view os_value) {
    std::string s(text::TrimLeftView(os_value.substr(0, 13)));
    InsertBefore(s, 11, ':');
    InsertBefore(s, 9, ':');
    InsertBefore(s, 7, ' ');
    InsertBefore(s, 5, '-');
    InsertBefore(s, 3, '-');
    return "20" + s;
}

platform::Result<FileTexts::Text> ReadControlFile(const platform::Files& files, const std::string& path,
                                                  const ControlFileSource& source) {
    constexpr platform::Sharing kSharing = platform::Sharing::kFullSharing;
    if (source.texts) return source.texts->Read(files, path, source.control_stamp, kSharing);
    platform::Result<std::string> read = files.ReadFile(path, kSharing);
    if (!read.ok()) return std::move(read).Error();
    return std::make_shared<const std::string>(std::move(read).Value());
}

bool IsCounted(const platform::FolderEntry& entry) {
    return !entry.is_folder && !entry.hidden && !entry.system;
}

QueueFolderReport ScanQueue(const platform::Files& files, const FileTexts& texts, const std::string& folder) {
    // A folder that exists but cannot be listed shows as an empty queue.
    const std::vector<platform::FolderEntry> entries = files.ListFolder(folder).ValueOr({});
    // The control files' stamps, by the name the data file's id gives them.
    std::unordered_map<std::string, platform::FileStamp> control_stamps;
    for (const auto& entry : entries) {
        if (!entry.is_folder && entry.name.ends_with(".QCF")) control_stamps.emplace(entry.name, entry.stamp);
    }
    QueueFolderReport report;
    for (const auto& entry : entries) {
        if (!IsCounted(entry)) continue;
        ++report.files;
        report.bytes += entry.size;
        if (!IsDataFile(entry.name)) continue;
        ControlFileSource source{&texts, {}};
        if (const auto found = control_stamps.find(entry.name.substr(0, kIdLength) + ".QCF");
            found != control_stamps.end())
            source.control_stamp = found->second;
        QueueMessage message =
            DescribeQueueMessage(files, folder, entry.name, entry.size, entry.modified, source);
        if (message.counts) ++report.messages;
        report.lines.push_back(std::move(message.line));
        report.ids.push_back(entry.name.substr(0, kIdLength));
    }
    return report;
}

// Counts a data file whose control file is in the same listing (names compared as Windows
// compares them), which is what the page form counts apart from a message whose control file
// Corvane holds open at that moment.
void LogQueueCounts(CorvaneContext& context, const std::string& folder, const QueueLabels& labels) {
    const std::vector<platform::FolderEntry> entries = context.machine.files.ListFolder(folder).ValueOr({});
    std::unordered_set<std::string> file_names;
    for (const auto& entry : entries) {
        if (!entry.is_folder) file_names.insert(text::ToUpper(entry.name));
    }
    std::uint64_t files = 0;
    std::uint64_t messages = 0;
    for (const auto& entry : entries) {
        if (!IsCounted(entry)) continue;
        ++files;
        if (!IsDataFile(entry.name)) continue;
        const std::string control = text::ToUpper(entry.name.substr(0, kIdLength)) + ".QCF";
        if (file_names.contains(control)) ++messages;
    }
    LogMessage(context, std::string(labels.messages) + std::to_string(messages), false);
    LogMessage(context, std::string(labels.files) + std::to_string(files), false);
}

// Every line of CMAIL.USR is one user. A list that exists but cannot be opened ends the caller,
// as the user list's other readers do.
std::size_t CountUserLines(const platform::Files& files, const std::string& path) {
    const platform::Result<std::string> contents = files.ReadFile(path);
    if (contents.ok()) return text::SplitLines(contents.Value()).size();
    if (contents.Failed(platform::ErrorKind::kNotFound)) return 0;
    throw text::FileOpenError(platform::Describe(contents.Error()));
}

// Mailbox folders are the names without an extension that hold a password file.
std::size_t CountMailboxFolders(const platform::Files& files, const std::string& root) {
    const std::vector<platform::FolderEntry> entries = files.ListFolder(root).ValueOr({});
    std::size_t count = 0;
    for (const auto& entry : entries) {
        if (!entry.is_folder || entry.name.find('.') != std::string::npos) continue;
        if (files.FileExists(root + entry.name + "\\PASSWD.CV")) ++count;
    }
    return count;
}

}  // namespace

QueueMessage DescribeQueueMessage(const platform::Files& files, std::string_view folder,
                                  std::string_view name, std::uint64_t size,
                                  const platform::LocalTime& file_time, const ControlFileSource& source) {
    const std::string id(name.substr(0, kIdLength));
    const std::string control_file = std::string(folder) + "\\" + id + ".QCF";
    QueueMessage message;
    // Full sharing, so that a control file Corvane merely has open is still read; only one it
    // holds exclusively fails to open.
    const platform::Result<FileTexts::Text> contents = ReadControlFile(files, control_file, source);
    if (contents.Failed(platform::ErrorKind::kNotFound)) {
        message.line = "Error: Message file " + std::string(name) + " has no matching control file";
    } else if (!contents.ok()) {
        const std::string time = text::CutTo(
            platform::FormatLocaleDateTime(file_time, platform::SystemLocaleFormats()), kMaxFileTime);
        message.line = id + "  [Unknown; file locked]  " + time + "  (" + std::to_string(size) +
                       ") [Unknown; file locked]";
    } else {
        const std::vector<std::string> lines = text::SplitLines(*contents.Value());
        const std::string_view sender = text::TrimLeftView(ControlValue(lines, "FR").substr(0, 25));
        const std::string line = id + "  " + std::string(sender) + "  " +
                                 SubmittedText(ControlValue(lines, "OS")) + "  (" + std::to_string(size) +
                                 ") " + std::string(ControlValue(lines, "BA"));
        message.line = text::CutTo(line, kMaxQueueLine);
        message.counts = true;
    }
    message.line += "\r\n";
    return message;
}

QueueReport ReadQueueReport(CorvaneContext& context, const CorvaneSettings& settings) {
    QueueReport report;
    if (!context.machine.files.FolderExists(settings.MailQueueDir)) {
        LogMessage(context, "Mail queue directory missing", false);
    } else {
        report.mail_queue = ScanQueue(context.machine.files, context.texts, settings.MailQueueDir);
    }
    if (settings.SmtpQueueDir == settings.MailQueueDir) return report;
    if (!context.machine.files.FolderExists(settings.SmtpQueueDir)) {
        LogMessage(context, "SMTP queue directory missing", false);
        return report;
    }
    report.smtp_queue = ScanQueue(context.machine.files, context.texts, settings.SmtpQueueDir);
    return report;
}

QueueFiguresReport ReadQueueFigures(const platform::Files& files, const CorvaneSettings& settings) {
    const auto figures_of = [&files](const std::string& folder) -> std::optional<QueueFigures> {
        if (!files.FolderExists(folder)) return std::nullopt;
        QueueFigures figures;
        for (const auto& entry : files.ListFolder(folder).ValueOr({})) {
            if (!IsCounted(entry)) continue;
            figures.bytes += entry.size;
            if (!IsDataFile(entry.name)) continue;
            ++figures.messages;
            if (!figures.oldest ||
                std::tie(entry.modified.year, entry.modified.month, entry.modified.day, entry.modified.hour,
                         entry.modified.minute, entry.modified.second) <
                    std::tie(figures.oldest->year, figures.oldest->month, figures.oldest->day,
                             figures.oldest->hour, figures.oldest->minute, figures.oldest->second))
                figures.oldest = entry.modified;
        }
        return figures;
    };
    QueueFiguresReport report;
    report.mail_queue = figures_of(settings.MailQueueDir);
    if (settings.SmtpQueueDir != settings.MailQueueDir) report.smtp_queue = figures_of(settings.SmtpQueueDir);
    return report;
}

std::size_t CountMailboxes(const platform::Files& files, const CorvaneSettings& settings) {
    const std::string& root = settings.MailboxRoot;
    if (!files.FolderExists(root)) return 0;
    const std::string user_file = root + "CMAIL.USR";
    return files.FileExists(user_file) ? CountUserLines(files, user_file) : CountMailboxFolders(files, root);
}

void LogQueueReport(CorvaneContext& context, const CorvaneSettings& settings) {
    if (!context.machine.files.FolderExists(settings.MailQueueDir)) {
        LogMessage(context, "Mail queue directory missing", false);
    } else {
        LogMessage(context, "Mail queue: " + settings.MailQueueDir, false);
        LogQueueCounts(context, settings.MailQueueDir, kMailQueueLabels);
    }
    if (settings.SmtpQueueDir == settings.MailQueueDir) return;
    if (!context.machine.files.FolderExists(settings.SmtpQueueDir)) {
        LogMessage(context, "SMTP queue directory missing", false);
        return;
    }
    LogMessage(context, "SMTP queue", false);
    LogQueueCounts(context, settings.SmtpQueueDir, kSmtpQueueLabels);
}

void MailboxInventory(CorvaneContext& context, const CorvaneSettings& settings) {
    const std::string& root = settings.MailboxRoot;
    if (!context.machine.files.FolderExists(root)) {
        LogMessage(context, "Mailbox directory missing", false);
        LogQueueReport(context, settings);
        return;
    }
    LogMessage(context, "Mailbox directory: " + root, false);
    const std::string user_file = root + "CMAIL.USR";
    std::size_t count = 0;
    if (context.machine.files.FileExists(user_file)) {
        count = CountUserLines(context.machine.files, user_file);
    } else {
        LogMessage(context, "Mailbox user file missing", false);
        count = CountMailboxFolders(context.machine.files, root);
    }
    LogMessage(context, "Mailbox count: " + std::to_string(count), false);
    LogQueueReport(context, settings);
}

}  // namespace corvane
