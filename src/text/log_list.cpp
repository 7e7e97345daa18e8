// A bounded, thread-safe list of log lines.
#include "text/log_list.h"

#include "text/control_characters.h"

namespace text {

void LogList::SetSink(Sink sink) {
    std::lock_guard lock(mutex_);
    sink_ = std::move(sink);
}

void LogList::SetRecord(Sink record) {
    std::lock_guard lock(mutex_);
    record_ = std::move(record);
}

void LogList::Append(std::string line) {
    if (!Enabled()) return;
    // A value from a request (or from Corvane) may hold a line end: shown as %XX it cannot make a
    // line of its own in any sink of the list, however that writes lines.
    if (HoldsControlCharacter(line)) line = ShowControlCharacters(line);
    std::lock_guard lock(mutex_);
    if (sink_) sink_(line);
    if (record_) record_(line);
    lines_.push_back(std::move(line));
    item_index_ = static_cast<int>(lines_.size()) - 1;
    if (lines_.size() > capacity_) {
        lines_.pop_front();
        --item_index_;
    }
}

std::vector<std::string> LogList::Lines() const {
    std::lock_guard lock(mutex_);
    return {lines_.begin(), lines_.end()};
}

int LogList::ItemIndex() const {
    std::lock_guard lock(mutex_);
    return item_index_;
}

}  // namespace text
