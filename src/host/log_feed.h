// Lines appended to a log list on any thread, held for the window's thread until it shows them.
// It holds no more lines than the window keeps, so a flood costs neither memory nor messages.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>
#include <string_view>

#include "host/operator_window.h"

namespace host {

class LogFeed {
public:
    explicit LogFeed(std::size_t keep) : keep_(keep) {}

    // Any thread. True when the line is the first since the last Take: the window's thread then
    // needs waking; later lines ride on that wake.
    bool Push(std::string_view line);
    // The window's thread: the lines since the last Take, with a reset when more came than the
    // window keeps (it then shows only the newest ones).
    host::LogListUpdate Take();

private:
    const std::size_t keep_;
    std::mutex mutex_;
    host::LogListUpdate pending_;
    bool waiting_ = false;
};

}  // namespace host
