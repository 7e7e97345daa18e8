// Log lines on their way to the window's thread.
#include "host/log_feed.h"

#include <utility>

namespace host {

bool LogFeed::Push(std::string_view line) {
    std::lock_guard lock(mutex_);
    auto& lines = pending_.lines;
    if (lines.size() >= keep_) {
        lines.erase(lines.begin());
        pending_.reset = true;
    }
    lines.emplace_back(line);
    return !std::exchange(waiting_, true);
}

host::LogListUpdate LogFeed::Take() {
    std::lock_guard lock(mutex_);
    waiting_ = false;
    return std::exchange(pending_, {});
}

}  // namespace host
