// The request and session lists in files, so that a service's requests can be read: every line
// either list gets, with its time and its list, one line each, in a file of its day (RequestLogFile
// "requests.log" writes requests-2027-01-04.log beside it), the newest RequestLogDays days kept:
//
//   2027-01-04T09:15:02+01:00 [request] Command GET / received from 192.0.2.7:50122
//
// Workers never wait for the disk: a line is queued (a LineQueue of at most kQueuedLines), and the
// queue's writer thread appends the lines to the file; a queue the disk cannot keep up with drops
// lines and says how many.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/line_queue.h"
#include "platform/clock.h"
#include "platform/files.h"

namespace host {

inline constexpr int kDefaultRequestLogDays = 14;

// "requests.log" on 2027-01-04 -> "requests-2027-01-04.log"; a name without an extension gets
// the date at its end.
std::string DayFileName(std::string_view path, const platform::LocalTime& day);

class RequestLogFile {
public:
    static constexpr std::size_t kQueuedLines = 10000;
    // Appends bytes to the file at path; the files layer's AppendToFile unless a test gives another.
    using Append = std::function<bool(const std::string& path, std::string_view bytes, std::string* error)>;

    // path: RequestLogFile, already placed beside http.ini when relative. report: where a failure
    // to write goes (the session list), once until writing works again; it may log to this file.
    RequestLogFile(const platform::Files& files, std::shared_ptr<const platform::Clock> clock,
                   std::string path, int keep_days, std::function<void(std::string_view)> report,
                   Append append = nullptr);
    // Writes what is queued, then ends the writer.
    ~RequestLogFile();
    RequestLogFile(const RequestLogFile&) = delete;
    RequestLogFile& operator=(const RequestLogFile&) = delete;

    // Any thread, also under a log list's lock: queues the line with the time now and returns.
    void Record(std::string_view list, std::string_view line);
    // Waits until every line queued before has been written (or dropped); for tests and shutdown.
    void Flush();

private:
    // The writer's: the lines of a batch, each into the file of the day its time names.
    void Write(const std::vector<std::string>& lines);
    void RemoveOldFiles(const platform::LocalTime& today);

    const platform::Files& files_;
    const std::shared_ptr<const platform::Clock> clock_;
    const std::string path_;
    const int keep_days_;
    const std::function<void(std::string_view)> report_;
    const Append append_;
    std::string day_file_;
    bool failing_ = false;
    // Last, so that the writer it starts finds everything else made.
    LineQueue queue_;
};

}  // namespace host
