// The messages waiting in Corvane's mail and SMTP queues, and the mailbox inventory written at
// each activation.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/corvane_context.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace corvane {

struct QueueMessage {
    std::string line;     // ends in CR LF
    bool counts = false;  // its control file could be read
};

// The queue list's line for the data file name (with its size and last write) in folder: id,
// sender, submission time, size and first recipient from the control file, or why they are unknown.
QueueMessage DescribeQueueMessage(const platform::Files& files, std::string_view folder,
                                  std::string_view name, std::uint64_t size,
                                  const platform::LocalTime& file_time);

// The page form (log_only false) yields the HTML of the queue section; the log form writes the
// queue folders and their counts to the session list and yields nothing.
std::string QueueReport(CorvaneContext& context, const CorvaneSettings& settings, bool log_only);

// Writes the mailbox folder and the number of mailboxes to the session list, then the log form
// of QueueReport.
void MailboxInventory(CorvaneContext& context, const CorvaneSettings& settings);

}  // namespace corvane
