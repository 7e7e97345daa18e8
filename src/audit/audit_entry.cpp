// The audit trail's line form.
#include "audit/audit_entry.h"

#include <cstdio>
#include <vector>

namespace audit {
namespace {

constexpr char kSeparator = '\t';
constexpr std::string_view kHexDigits = "0123456789ABCDEF";

void AppendEscaped(std::string& line, std::string_view field, std::size_t max_bytes) {
    for (const char c : field.substr(0, max_bytes)) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\\') {
            line += "\\\\";
        } else if (c == '\t') {
            line += "\\t";
        } else if (c == '\r') {
            line += "\\r";
        } else if (c == '\n') {
            line += "\\n";
        } else if (byte < 0x20 || byte == 0x7F) {
            line += "\\x";
            line += kHexDigits[byte >> 4];
            line += kHexDigits[byte & 0x0F];
        } else {
            line += c;
        }
    }
}

int HexValue(char c) {
    const auto found = kHexDigits.find(c);
    return found == std::string_view::npos ? -1 : static_cast<int>(found);
}

// The field's text; none for an escape this form never writes.
std::optional<std::string> Unescaped(std::string_view field) {
    std::string value;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] != '\\') {
            value += field[i];
            continue;
        }
        if (++i == field.size()) return std::nullopt;
        switch (field[i]) {
            case '\\':
                value += '\\';
                break;
            case 't':
                value += '\t';
                break;
            case 'r':
                value += '\r';
                break;
            case 'n':
                value += '\n';
                break;
            case 'x': {
                if (i + 2 >= field.size()) return std::nullopt;
                const int high = HexValue(field[i + 1]);
                const int low = HexValue(field[i + 2]);
                if (high < 0 || low < 0) return std::nullopt;
                value += static_cast<char>(high * 16 + low);
                i += 2;
                break;
            }
            default:
                return std::nullopt;
        }
    }
    return value;
}

}  // namespace

std::string AuditTime(const platform::LocalTime& time) {
    const int offset = time.utc_offset_minutes < 0 ? -time.utc_offset_minutes : time.utc_offset_minutes;
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d:%02d %c%02d%02d", time.year, time.month,
                  time.day, time.hour, time.minute, time.second, time.utc_offset_minutes < 0 ? '-' : '+',
                  offset / 60, offset % 60);
    return text;
}

std::string AuditLine(const AuditEntry& entry) {
    std::string line;
    AppendEscaped(line, entry.time, kMaxFieldBytes);
    line += kSeparator;
    AppendEscaped(line, entry.peer, kMaxFieldBytes);
    line += kSeparator;
    AppendEscaped(line, entry.user, kMaxFieldBytes);
    line += kSeparator;
    AppendEscaped(line, entry.mailbox, kMaxFieldBytes);
    line += kSeparator;
    AppendEscaped(line, entry.change, kMaxChangeBytes);
    line += "\r\n";
    return line;
}

std::optional<AuditEntry> ParseAuditLine(std::string_view line) {
    if (!line.empty() && line.back() == '\n') line.remove_suffix(1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    std::vector<std::string> fields;
    for (;;) {
        const auto tab = line.find(kSeparator);
        auto field = Unescaped(line.substr(0, tab));
        if (!field) return std::nullopt;
        fields.push_back(std::move(*field));
        if (tab == std::string_view::npos) break;
        line.remove_prefix(tab + 1);
    }
    if (fields.size() != 5) return std::nullopt;
    return AuditEntry{std::move(fields[0]), std::move(fields[1]), std::move(fields[2]), std::move(fields[3]),
                      std::move(fields[4])};
}

}  // namespace audit
