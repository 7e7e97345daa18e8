// A search of Corvane's logs over a span of days for a literal text, newest matches first, and the
// trace of one message or address through every module's logs in time order.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "corvane/corvane_settings.h"
#include "platform/clock.h"
#include "platform/files.h"
#include "text/civil_date.h"

namespace corvane {

// The longest span a search reads, so that one request cannot ask for years of logs.
inline constexpr int kMaxLogSearchDays = 31;

struct LogSearchQuery {
    std::string text;    // a literal; ASCII letters match without regard to case
    std::string module;  // a module key, or empty for every module
    int days = 1;        // today and the days before it, 1 to kMaxLogSearchDays
};

// What became of a file of the span.
enum class LogFileStatus {
    kOk,
    kNotFound,
    kOpenFailed,  // it exists but cannot be read
};

// One file of the span, with the newest day of the span that it holds.
struct LogSearchFile {
    std::string module;
    std::string name;
    text::CivilDate date{};
    LogFileStatus status = LogFileStatus::kOk;
};

struct LogSearchMatch {
    std::size_t file = 0;  // index into LogSearchResult::files
    std::string line;      // without its line break
    // YYYYMMDDHHMMSS from the line, or from the line before it in its file; empty when neither
    // has one. Set by PutInTimeOrder, which SearchLogs calls.
    std::string stamp;
};

struct LogSearchResult {
    std::vector<LogSearchFile> files;     // newest first; a missing one has status kNotFound
    std::vector<LogSearchMatch> matches;  // newest first (see PutInTimeOrder)
    // The matches reached the bound: older ones were left out, or older files left unread.
    bool truncated = false;
};

// Reads each file of the span piece by piece and keeps at most log_cut bytes of matching lines,
// the newest, so memory does not grow with the size of the logs. A line whose stamp (see
// PutInTimeOrder) is of a day outside the span, in a week's or a month's file, is left out. An empty text, an
// unknown module or a span out of range finds nothing and reads no file. A CR or LF in the text ends it
// there.
LogSearchResult SearchLogs(const platform::Files& files, const CorvaneSettings& settings,
                           const platform::LocalTime& today, const LogSearchQuery& query,
                           std::size_t log_cut);

// The same matches in time order, oldest first: by the stamp YYYYMMDD HHMMSS a line starts with
// (or carries after a one-letter code, as Holdgate's lines do), a line without one taking that of
// the line before it in its file.
void PutInTimeOrder(LogSearchResult& result);

}  // namespace corvane
