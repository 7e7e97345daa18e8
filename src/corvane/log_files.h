// Corvane's log files: which file a module's log is in, its newest entries, and the daily
// summary of a Holdgate (greylisting) log.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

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

// Whether FindLogFile would find the module's log, asked without writing to the session list.
bool HasLogFile(const CorvaneContext& context, const CorvaneSettings& settings, std::string_view module_key);

struct LogTail {
    std::string text;  // newest line first, each followed by CR LF; or the failure text
    bool truncated = false;
};

// How much of a log is read when it is shown, unless http.ini's LogCut says otherwise.
inline constexpr int kDefaultLogCut = 64000;

// The last log_cut bytes of the file (all of it when smaller), as lines in reverse order. A
// truncated tail loses its first line, which is normally cut in the middle.
LogTail ReadLogTail(const CorvaneContext& context, std::string_view file_name, int log_cut);

// A whole percentage, an exact half going to the even neighbour; none when its base is 0.
using HoldgateShare = std::optional<std::int64_t>;

// What Holdgate did with the connections of a day, or of all days. Counts are 64-bit so that no
// log, however long, can overflow them; unlocked can fall below 0 when a log holds more "L"
// lines than "U" lines.
struct HoldgateFigures {
    std::int64_t total = 0;  // connections
    std::int64_t handled = 0;
    std::int64_t refused = 0;
    std::int64_t allowed = 0;
    std::int64_t unlocked = 0;
    std::int64_t ok_list = 0;
    std::int64_t whitelisted = 0;

    HoldgateShare handled_share;      // of total
    HoldgateShare refused_share;      // what the allowed share leaves, not a quotient of its own
    HoldgateShare allowed_share;      // of handled
    HoldgateShare unlocked_share;     // of refused
    HoldgateShare ok_list_share;      // of allowed
    HoldgateShare whitelisted_share;  // of allowed
};

struct HoldgateDay {
    std::string key;  // columns 3 to 10 of its lines as they stand, normally YYYYMMDD
    HoldgateFigures figures;
};

struct HoldgateSummary {
    // Columns 3 to 17 of the first and the last line that is not empty, as they stand (normally
    // YYYYMMDD HHMMSS); a one-line log ends where it starts, an empty one has neither.
    std::string start_stamp;
    std::string end_stamp;
    std::vector<HoldgateDay> days;  // in the order the days first occur, at most 32767
    HoldgateFigures totals;         // the sums of the days' counts, and shares of those sums
};

// The daily summary of a Holdgate log. The file is read piece by piece, so memory grows with the
// number of days, not with the size of the file. Throws text::FileOpenError when the file cannot
// be opened.
HoldgateSummary LogSummary(const platform::Files& files, std::string_view file_name);

}  // namespace corvane
