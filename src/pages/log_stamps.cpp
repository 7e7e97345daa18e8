// Log stamps as people write dates.
#include "pages/log_stamps.h"

namespace pages {
namespace {

// The number of the digits at offset, or -1 when one of them is no digit.
int Number(std::string_view text, std::size_t offset, std::size_t digits) {
    int number = 0;
    for (std::size_t i = offset; i < offset + digits; ++i) {
        if (text[i] < '0' || text[i] > '9') return -1;
        number = number * 10 + (text[i] - '0');
    }
    return number;
}

// Whether "YYYYMMDD HHMMSS" stands at offset, not followed by a further digit.
bool StampAt(std::string_view line, std::size_t offset) {
    if (line.size() < offset + 15 || line[offset + 8] != ' ') return false;
    if (line.size() > offset + 15 && line[offset + 15] >= '0' && line[offset + 15] <= '9') return false;
    const int month = Number(line, offset + 4, 2);
    const int day = Number(line, offset + 6, 2);
    const int hour = Number(line, offset + 9, 2);
    const int minute = Number(line, offset + 11, 2);
    const int second = Number(line, offset + 13, 2);
    return Number(line, offset, 4) >= 0 && month >= 1 && month <= 12 && day >= 1 && day <= 31 && hour >= 0 &&
           hour <= 23 && minute >= 0 && minute <= 59 && second >= 0 && second <= 60;
}

}  // namespace

std::string ShownLogLine(std::string_view line) {
    std::size_t offset = 0;
    if (!StampAt(line, 0)) {
        if (line.size() < 2 || line[1] != ' ' || !StampAt(line, 2)) return std::string(line);
        offset = 2;
    }
    const std::string_view stamp = line.substr(offset, 15);
    std::string shown(line.substr(0, offset));
    shown.append(stamp.substr(0, 4))
        .append("-")
        .append(stamp.substr(4, 2))
        .append("-")
        .append(stamp.substr(6, 2));
    shown.append(" ").append(stamp.substr(9, 2)).append(":").append(stamp.substr(11, 2)).append(":");
    shown.append(stamp.substr(13, 2)).append(line.substr(offset + 15));
    return shown;
}

std::string ShownLogLines(std::string_view text) {
    std::string shown;
    shown.reserve(text.size() + text.size() / 8);
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::size_t line_end = end == std::string_view::npos ? text.size() : end;
        std::string_view line = text.substr(0, line_end);
        const bool cr = !line.empty() && line.back() == '\r';
        if (cr) line.remove_suffix(1);
        shown += ShownLogLine(line);
        if (cr) shown += '\r';
        if (end == std::string_view::npos) break;
        shown += '\n';
        text.remove_prefix(end + 1);
    }
    return shown;
}

}  // namespace pages
