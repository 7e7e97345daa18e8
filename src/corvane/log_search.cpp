// The span's files are listed newest first; within a file the newest matches are kept, older
// ones falling out as the file is read, so only the bound's worth of lines is ever held.
#include "corvane/log_search.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <set>

#include "corvane/log_file_names.h"
#include "corvane/log_line_matcher.h"

namespace corvane {
namespace {

platform::LocalTime DayOf(const text::CivilDate& date) {
    platform::LocalTime day;
    day.year = static_cast<int>(date.year);
    day.month = date.month;
    day.day = date.day;
    return day;
}

// A module's file for every day of the span, newest first, each once: a week's or a month's
// file stands for all of its days and carries the newest of them.
std::vector<LogSearchFile> FilesOfSpan(const CorvaneSettings& settings, const platform::LocalTime& today,
                                       const LogSearchQuery& query) {
    std::vector<LogSearchFile> span;
    std::set<std::string> seen;
    const std::int64_t first = text::DaysFromCivil({today.year, today.month, today.day});
    for (int back = 0; back < query.days; ++back) {
        const text::CivilDate date = text::CivilFromDays(first - back);
        for (const std::string_view key : LogModuleKeys()) {
            if (!query.module.empty() && query.module != key) continue;
            std::string name = LogFileNameFor(settings, key, 0, DayOf(date));
            // A module without a log file name has no log to read.
            if (name.empty() || !seen.insert(name).second) continue;
            span.push_back({std::string(key), std::move(name), date});
        }
    }
    return span;
}

// The newest matching lines of one file that fit in what is left of the bound.
class NewestLines {
public:
    explicit NewestLines(std::size_t room) : room_(room) {}

    void Add(std::string_view line, bool cut) {
        lines_.emplace_back(line);
        bytes_ += line.size();
        dropped_ = dropped_ || cut;
        while (bytes_ > room_ && lines_.size() > 1) {
            bytes_ -= lines_.front().size();
            lines_.pop_front();
            dropped_ = true;
        }
        if (bytes_ > room_) {
            lines_.front().resize(room_);
            bytes_ = room_;
            dropped_ = true;
        }
    }

    std::deque<std::string>& lines() { return lines_; }
    std::size_t bytes() const { return bytes_; }
    bool dropped() const { return dropped_; }

private:
    std::size_t room_;
    std::deque<std::string> lines_;
    std::size_t bytes_ = 0;
    bool dropped_ = false;
};

bool IsDigits(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// "YYYYMMDD HHMMSS" at offset, as 14 digits, or nothing.
std::string StampAt(std::string_view line, std::size_t offset) {
    if (line.size() < offset + 15) return {};
    const std::string_view date = line.substr(offset, 8);
    const std::string_view time = line.substr(offset + 9, 6);
    if (line[offset + 8] != ' ' || !IsDigits(date) || !IsDigits(time)) return {};
    return std::string(date) + std::string(time);
}

std::string StampOf(std::string_view line) {
    std::string stamp = StampAt(line, 0);
    if (stamp.empty() && line.size() > 2 && line[1] == ' ') stamp = StampAt(line, 2);
    return stamp;
}

std::string DayStamp(const text::CivilDate& date) {
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04lld%02d%02d000000", static_cast<long long>(date.year), date.month,
                  date.day);
    return stamp;
}

// The first and the last day of a span as YYYYMMDD.
struct DaySpan {
    std::string first;
    std::string last;
};

// A week's or a month's file holds days outside the span; a line's own stamp tells them apart.
// A line without one is kept, as nothing says it is outside.
bool InSpan(std::string_view line, const DaySpan& span) {
    const std::string stamp = StampOf(line);
    if (stamp.empty()) return true;
    const std::string_view day = std::string_view(stamp).substr(0, 8);
    return day >= span.first && day <= span.last;
}

}  // namespace

LogSearchResult SearchLogs(const platform::Files& files, const CorvaneSettings& settings,
                           const platform::LocalTime& today, const LogSearchQuery& query,
                           std::size_t log_cut) {
    LogSearchResult result;
    const std::string_view text = std::string_view(query.text).substr(0, query.text.find_first_of("\r\n"));
    if (text.empty() || query.days < 1 || query.days > kMaxLogSearchDays) return result;
    if (!query.module.empty() &&
        std::find(LogModuleKeys().begin(), LogModuleKeys().end(), query.module) == LogModuleKeys().end())
        return result;

    result.files = FilesOfSpan(settings, today, query);
    const std::int64_t last = text::DaysFromCivil({today.year, today.month, today.day});
    const DaySpan span{DayStamp(text::CivilFromDays(last - (query.days - 1))).substr(0, 8),
                       DayStamp(text::CivilFromDays(last)).substr(0, 8)};
    std::size_t room = log_cut;
    for (std::size_t index = 0; index < result.files.size(); ++index) {
        LogSearchFile& file = result.files[index];
        if (!files.FileExists(file.name)) {
            file.status = LogFileStatus::kNotFound;
            continue;
        }
        if (room == 0) {
            // The bound is reached: older files could only add what would not be shown.
            result.truncated = true;
            result.files.resize(index);
            break;
        }
        NewestLines newest(room);
        LogLineMatcher matcher(text, room, [&](std::string_view line, bool cut) {
            if (InSpan(line, span)) newest.Add(line, cut);
        });
        const platform::Result<void> read =
            files.ReadFileInPieces(file.name, [&](std::string_view piece) { matcher.Feed(piece); });
        if (!read.ok())
            file.status = read.Failed(platform::ErrorKind::kNotFound) ? LogFileStatus::kNotFound
                                                                      : LogFileStatus::kOpenFailed;
        matcher.Finish();
        room -= newest.bytes();
        for (auto line = newest.lines().rbegin(); line != newest.lines().rend(); ++line)
            result.matches.push_back({index, std::move(*line), {}});
        if (newest.dropped()) {
            // Older files could only add pieces of lines beside the whole ones left out here.
            result.truncated = true;
            result.files.resize(index + 1);
            break;
        }
    }
    // A month's file is read before the days' files of the same span, so its lines are put in
    // their place among the others by their stamps.
    PutInTimeOrder(result);
    std::reverse(result.matches.begin(), result.matches.end());
    return result;
}

void PutInTimeOrder(LogSearchResult& result) {
    struct Keyed {
        std::string stamp;
        LogSearchMatch match;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(result.matches.size());
    // Oldest first is the reverse of the search's order; a line without a stamp then follows the
    // line of its file that came before it.
    std::vector<std::string> last_stamp(result.files.size());
    for (auto match = result.matches.rbegin(); match != result.matches.rend(); ++match) {
        std::string stamp = StampOf(match->line);
        if (stamp.empty()) stamp = last_stamp[match->file];
        last_stamp[match->file] = stamp;
        match->stamp = stamp;
        // Before any stamp of its file, a line stands at the start of its file's day.
        if (stamp.empty()) stamp = DayStamp(result.files[match->file].date);
        keyed.push_back({std::move(stamp), std::move(*match)});
    }
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const Keyed& a, const Keyed& b) { return a.stamp < b.stamp; });
    result.matches.clear();
    for (auto& entry : keyed)
        result.matches.push_back(std::move(entry.match));
}

}  // namespace corvane
