// One message of Corvane's queues found by its id, as its queue files describe it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_settings.h"
#include "platform/files.h"

namespace corvane {

struct QueuedMessage {
    bool smtp_queue = false;                 // else the mail queue
    std::string line;                        // the queue list's line for it, without CR LF
    std::vector<std::string> control_lines;  // its control file, "key:value" lines as they stand
    std::string sender;                      // FR, trimmed
    std::string first_recipient;             // BA, trimmed
};

// Whether id can be a queue id: letters and digits only, at most 8, so it never names a path.
bool IsQueueId(std::string_view id);

// The message whose data file is id + ".QDF" in the mail queue or the SMTP queue; none when
// neither holds it or id is no queue id.
std::optional<QueuedMessage> FindQueuedMessage(const platform::Files& files, const CorvaneSettings& settings,
                                               std::string_view id);

// Every message of the two queues, with its data file's size and last write, in listing order:
// the mail queue's first.
struct ListedMessage {
    bool smtp_queue = false;
    std::string id;
    std::string sender;           // FR, trimmed; empty when the control file cannot be read
    std::string first_recipient;  // BA, trimmed
    std::uint64_t size = 0;
    platform::LocalTime modified;
};
std::vector<ListedMessage> ListQueuedMessages(const platform::Files& files, const CorvaneSettings& settings);

}  // namespace corvane
