// Corvane's log files: which file a module's log is in, its newest entries, and the daily
// summary of a Holdgate (greylisting) log.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "corvane/corvane_context.h"
#include "platform/files.h"

namespace corvane {

enum class LogFileSearch {
    kUnknownKey,  // the module key names no log
    kNotFound,    // neither the current nor the previous period's file exists
    kFound,
};

struct LogFileChoice {
    LogFileSearch result = LogFileSearch::kUnknownKey;
    std::string name;  // the file found, or the last name looked for
};

// The module's log of the current period, or of the previous one when the current file does not
// exist; both steps are written to the session list.
LogFileChoice FindLogFile(CorvaneContext& context, const CorvaneSettings& settings,
                          std::string_view module_key);

struct LogTail {
    std::string text;  // newest line first, each followed by CR LF; or the failure text
    bool truncated = false;
};

// The last LogCut bytes of the file (all of it when smaller), as lines in reverse order. A
// truncated tail loses its first line, which is normally cut in the middle.
LogTail ReadLogTail(const CorvaneContext& context, std::string_view file_name);

// The HTML summary of a Holdgate log: one collapsible block per day, in the order the days first
// occur, then the totals. The file is read piece by piece, so memory grows with the number of
// days, not with the size of the file. Throws text::FileOpenError when the file cannot be opened.
std::string LogSummary(const platform::Files& files, std::string_view file_name);

}  // namespace corvane
