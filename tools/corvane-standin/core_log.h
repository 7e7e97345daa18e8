// Corvane's core log, the file of the current period named by the [Corvane] logfile pattern, to
// which the stand-in appends a line for its start, each command and each reload.
#pragma once

#include <mutex>
#include <string>
#include <string_view>

#include "platform/clock.h"
#include "platform/files.h"

namespace standin {

class CoreLog {
public:
    CoreLog(const platform::Files& files, std::string pattern)
        : files_(files), pattern_(std::move(pattern)) {}

    // "YYYYMMDD HHMMSS " and the text; may be called from any thread.
    void Write(std::string_view text);

private:
    const platform::Files& files_;
    const std::string pattern_;
    const platform::SystemClock clock_;
    std::mutex mutex_;
};

}  // namespace standin
