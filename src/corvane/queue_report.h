// The messages waiting in Corvane's mail and SMTP queues, and the mailbox inventory written at
// each activation.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_context.h"
#include "corvane/file_texts.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace corvane {

struct QueueMessage {
    std::string line;     // ends in CR LF
    bool counts = false;  // its control file could be read
};

// Where a control file is read from: texts, when given, keeps what it read, and control_stamp is
// the control file's stamp from the same listing as the data file, when it was there.
struct ControlFileSource {
    const FileTexts* texts = nullptr;
    platform::FileStamp control_stamp;
};

// The queue list's line for the data file name (with its size and last write) in folder: id,
// sender, submission time, size and first recipient from the control file, or why they are unknown.
QueueMessage DescribeQueueMessage(const platform::Files& files, std::string_view folder,
                                  std::string_view name, std::uint64_t size,
                                  const platform::LocalTime& file_time, const ControlFileSource& source = {});

// One queue folder as the status page shows it. Hidden and system files and subfolders are left
// out of every figure.
struct QueueFolderReport {
    std::vector<std::string> lines;  // one per data file, in listing order, as DescribeQueueMessage gives it
    std::vector<std::string> ids;    // of the same data files, in the same order
    std::uint64_t messages = 0;      // data files whose control file could be read
    std::uint64_t files = 0;
    std::uint64_t bytes = 0;  // of those files
};

// A queue whose folder is missing has no report (the session list says so); neither has the SMTP
// queue when it is the mail queue's folder.
struct QueueReport {
    std::optional<QueueFolderReport> mail_queue;
    std::optional<QueueFolderReport> smtp_queue;
};

// A queue's figures from its folder's listing alone: what a monitor asks for every few seconds.
struct QueueFigures {
    std::uint64_t messages = 0;                 // data files
    std::uint64_t bytes = 0;                    // of every counted file
    std::optional<platform::LocalTime> oldest;  // the earliest last write of a data file
};
struct QueueFiguresReport {
    std::optional<QueueFigures> mail_queue;
    std::optional<QueueFigures> smtp_queue;  // none, too, when it is the mail queue's folder
};
QueueFiguresReport ReadQueueFigures(const platform::Files& files, const CorvaneSettings& settings);

// The number of mailboxes, as the inventory counts them: the lines of the user list, or without
// one the mailbox folders. A user list that exists but cannot be opened raises FileOpenError.
std::size_t CountMailboxes(const platform::Files& files, const CorvaneSettings& settings);

// The page form: reads every data file's control file.
QueueReport ReadQueueReport(CorvaneContext& context, const CorvaneSettings& settings);

// The log form: writes the queue folders and their counts to the session list, opening no
// control file.
void LogQueueReport(CorvaneContext& context, const CorvaneSettings& settings);

// Writes the mailbox folder and the number of mailboxes to the session list, then the log form
// of the queue report.
void MailboxInventory(CorvaneContext& context, const CorvaneSettings& settings);

}  // namespace corvane
