// Log lines through a bounded queue to a stream that may stall.
#include "host/log_writer.h"

#include <vector>

namespace host {

LogWriter::LogWriter(Write write, std::size_t most_queued_bytes)
    : queue_(
          // Everything queued goes out in one write, which costs the stream least.
          [write = std::move(write)](const std::vector<std::string>& lines) {
              std::string text;
              for (const auto& line : lines)
                  text += line;
              return write(text);
          },
          [](std::size_t count) { return DroppedLine(count) + "\n"; }, {.most_bytes = most_queued_bytes}) {}

LogWriter::~LogWriter() {
    queue_.Stop(1000);
}

std::string LogWriter::DroppedLine(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " log line dropped" : " log lines dropped");
}

void LogWriter::Push(std::string line) {
    line += '\n';
    queue_.Push(std::move(line));
}

bool LogWriter::Flush(int timeout_ms) {
    return queue_.Flush(timeout_ms);
}

}  // namespace host
