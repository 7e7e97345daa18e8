// One line of the audit trail: who changed or read what, when and from where. The fields are
// escaped so that no value (a line end, a tab, a backslash) can end its field or its line early.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/clock.h"

namespace audit {

struct AuditEntry {
    std::string time;     // local time and its offset: "2026-12-29 22:50:06 +0100"
    std::string peer;     // the client's address
    std::string user;     // the authenticated user; empty when logins are off
    std::string mailbox;  // the mailbox it was about; empty for the server as a whole
    std::string change;   // what was changed or read, never a secret
    bool operator==(const AuditEntry&) const = default;
};

// The longest a field is written: a line stays short enough to be read back in one piece.
constexpr std::size_t kMaxFieldBytes = 200;
constexpr std::size_t kMaxChangeBytes = 1000;

std::string AuditTime(const platform::LocalTime& time);

// The entry as one line, fields separated by tabs, ended by CR LF. Each field is cut to its
// length, then a backslash, tab, CR, LF and every other control character is written as an escape.
std::string AuditLine(const AuditEntry& entry);

// The entry of a line, with or without its line end; none when it does not have the line's five fields.
std::optional<AuditEntry> ParseAuditLine(std::string_view line);

}  // namespace audit
