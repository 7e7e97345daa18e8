// The request and session lists in daily files.
#include "host/request_log_file.h"

#include <cstdio>
#include <optional>
#include <vector>

#include "text/civil_date.h"

namespace host {
namespace {

std::string Stamp(const platform::LocalTime& time) {
    const int offset = time.utc_offset_minutes < 0 ? -time.utc_offset_minutes : time.utc_offset_minutes;
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02dT%02d:%02d:%02d%c%02d:%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return stamp;
}

std::string DateText(const platform::LocalTime& day) {
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", day.year, day.month, day.day);
    return date;
}

struct NameParts {
    std::string folder;  // with its separator
    std::string stem;
    std::string extension;  // with its dot; empty when none
};

NameParts Split(std::string_view path) {
    const auto separator = path.find_last_of("/\\");
    const std::size_t name_start = separator == std::string_view::npos ? 0 : separator + 1;
    const std::string_view name = path.substr(name_start);
    const auto dot = name.rfind('.');
    NameParts parts{std::string(path.substr(0, name_start)), std::string(name), ""};
    if (dot != std::string_view::npos && dot > 0) {
        parts.stem = std::string(name.substr(0, dot));
        parts.extension = std::string(name.substr(dot));
    }
    return parts;
}

// The day of a file of this log ("requests-2027-01-04.log"), as days since 1970; none for any
// other name.
std::optional<std::int64_t> DayOfFile(const NameParts& parts, std::string_view name) {
    const std::size_t date_length = 10;
    const std::string prefix = parts.stem + "-";
    if (name.size() != prefix.size() + date_length + parts.extension.size()) return std::nullopt;
    if (name.substr(0, prefix.size()) != prefix ||
        name.substr(name.size() - parts.extension.size()) != parts.extension)
        return std::nullopt;
    const std::string_view date = name.substr(prefix.size(), date_length);
    int year = 0, month = 0, day = 0;
    for (std::size_t i = 0; i < date.size(); ++i) {
        const bool dash = i == 4 || i == 7;
        if (dash != (date[i] == '-') || (!dash && (date[i] < '0' || date[i] > '9'))) return std::nullopt;
    }
    std::sscanf(std::string(date).c_str(), "%4d-%2d-%2d", &year, &month, &day);
    if (month < 1 || month > 12 || day < 1 || day > 31) return std::nullopt;
    return text::DaysFromCivil({year, month, day});
}

bool SameDay(const platform::LocalTime& a, const platform::LocalTime& b) {
    return a.year == b.year && a.month == b.month && a.day == b.day;
}

// The day a line of the file names with its time, which it begins with.
platform::LocalTime DayOfLine(std::string_view line) {
    platform::LocalTime day;
    std::sscanf(std::string(line.substr(0, 10)).c_str(), "%4d-%2d-%2d", &day.year, &day.month, &day.day);
    return day;
}

}  // namespace

std::string DayFileName(std::string_view path, const platform::LocalTime& day) {
    const NameParts parts = Split(path);
    return parts.folder + parts.stem + "-" + DateText(day) + parts.extension;
}

RequestLogFile::RequestLogFile(const platform::Files& files, std::shared_ptr<const platform::Clock> clock,
                               std::string path, int keep_days, std::function<void(std::string_view)> report,
                               Append append)
    : files_(files),
      clock_(std::move(clock)),
      path_(std::move(path)),
      keep_days_(keep_days > 0 ? keep_days : kDefaultRequestLogDays),
      report_(std::move(report)),
      append_(append ? std::move(append)
                     : Append([&files](const std::string& file, std::string_view bytes, std::string* error) {
                           const platform::Result<void> appended = files.AppendToFile(file, bytes);
                           if (!appended.ok() && error) *error = platform::Describe(appended.Error());
                           return appended.ok();
                       })),
      queue_(
          [this](const std::vector<std::string>& lines) {
              Write(lines);
              return true;
          },
          [this](std::size_t count) {
              return Stamp(clock_->Now()) + " [request] " + std::to_string(count) +
                     " lines were not written: they came faster than the disk took them\r\n";
          },
          {.most_lines = kQueuedLines}) {}

RequestLogFile::~RequestLogFile() {
    queue_.Stop(std::nullopt);
}

void RequestLogFile::Record(std::string_view list, std::string_view line) {
    std::string text;
    text.reserve(line.size() + list.size() + 32);
    text.append(Stamp(clock_->Now())).append(" [").append(list).append("] ").append(line).append("\r\n");
    queue_.Push(std::move(text));
}

void RequestLogFile::Flush() {
    queue_.Flush(std::nullopt);
}

void RequestLogFile::Write(const std::vector<std::string>& lines) {
    // One append per day's file in the batch.
    std::string bytes;
    platform::LocalTime day = DayOfLine(lines.front());
    const auto write_day = [&] {
        const std::string file = DayFileName(path_, day);
        if (file != day_file_) {
            day_file_ = file;
            RemoveOldFiles(day);
        }
        std::string error;
        const bool written = append_(file, bytes, &error);
        if (!written && !failing_ && report_) {
            failing_ = true;
            report_("The request log file " + file + " cannot be written: " + error);
        }
        if (written) failing_ = false;
        bytes.clear();
    };
    for (const std::string& line : lines) {
        const platform::LocalTime line_day = DayOfLine(line);
        if (!SameDay(line_day, day)) {
            write_day();
            day = line_day;
        }
        bytes += line;
    }
    write_day();
}

void RequestLogFile::RemoveOldFiles(const platform::LocalTime& today) {
    const NameParts parts = Split(path_);
    const platform::Result<std::vector<platform::FolderEntry>> listed =
        files_.ListFolder(parts.folder.empty() ? files_.CurrentFolder() : parts.folder);
    if (!listed.ok()) return;
    const std::vector<platform::FolderEntry>& entries = listed.Value();
    const std::int64_t first_kept =
        text::DaysFromCivil({today.year, today.month, today.day}) - (keep_days_ - 1);
    for (const auto& entry : entries) {
        if (entry.is_folder) continue;
        const auto day = DayOfFile(parts, entry.name);
        // One that cannot go now goes at the next day's turn.
        if (day && *day < first_kept) platform::IgnoreFailure(files_.RemoveFile(parts.folder + entry.name));
    }
}

}  // namespace host
