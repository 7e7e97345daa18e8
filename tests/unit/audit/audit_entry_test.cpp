#include "audit/audit_entry.h"

#include <gtest/gtest.h>

namespace {

using audit::AuditEntry;

TEST(AuditLine, HostileValuesStayInTheirFieldAndLine) {
    struct Case {
        const char* name;
        AuditEntry entry;
        const char* line;
    };
    const Case cases[] = {
        {"plain",
         {"2026-12-29 22:50:06 +0100", "127.0.0.1", "alice", "alice", "forwarding saved: a@b.example"},
         "2026-12-29 22:50:06 +0100\t127.0.0.1\talice\talice\tforwarding saved: a@b.example\r\n"},
        {"empty fields", {"t", "", "", "", ""}, "t\t\t\t\t\r\n"},
        {"a forged line",
         {"t", "10.0.0.1", "bob\r\n2026-01-01 00:00:00 +0000\t1.2.3.4\tAdmin\talice\tpassword changed", "bob",
          "x"},
         "t\t10.0.0.1\tbob\\r\\n2026-01-01 00:00:00 +0000\\t1.2.3.4\\tAdmin\\talice\\tpassword "
         "changed\tbob\tx\r\n"},
        {"a forged field", {"t", "p", "u", "alice\tAdmin", "c"}, "t\tp\tu\talice\\tAdmin\tc\r\n"},
        {"backslashes before escapes", {"t", "p", "u", "m", "a\\tb\\"}, "t\tp\tu\tm\ta\\\\tb\\\\\r\n"},
        {"other control characters",
         {"t", "p", "u", "m", std::string("a\0b\x1b\x7f", 5)},
         "t\tp\tu\tm\ta\\x00b\\x1B\\x7F\r\n"},
        {"bytes of the files' charset",
         {"t", "p", "u", "m", "J\xF6rg \xC3\xA4"},
         "t\tp\tu\tm\tJ\xF6rg \xC3\xA4\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string line = audit::AuditLine(c.entry);
        EXPECT_EQ(line, c.line);
        EXPECT_EQ(line.find('\n'), line.size() - 1);
        const auto back = audit::ParseAuditLine(std::string_view(line).substr(0, line.size() - 2));
        ASSERT_TRUE(back);
        EXPECT_EQ(*back, c.entry);
    }
}

TEST(AuditLine, LongFieldsAreCut) {
    const std::string long_value(5000, 'a');
    const auto back =
        audit::ParseAuditLine(audit::AuditLine({"t", long_value, long_value, long_value, long_value}));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->peer.size(), audit::kMaxFieldBytes);
    EXPECT_EQ(back->user.size(), audit::kMaxFieldBytes);
    EXPECT_EQ(back->mailbox.size(), audit::kMaxFieldBytes);
    EXPECT_EQ(back->change.size(), audit::kMaxChangeBytes);
}

TEST(ParseAuditLine, RefusesWhatThisFormNeverWrites) {
    for (const char* line : {"", "a\tb\tc\td", "a\tb\tc\td\te\tf", "a\tb\tc\td\te\\", "a\tb\tc\td\t\\q",
                             "a\tb\tc\td\t\\x4", "a\tb\tc\td\t\\xZZ"}) {
        SCOPED_TRACE(line);
        EXPECT_FALSE(audit::ParseAuditLine(line));
    }
}

TEST(AuditTime, ShowsTheOffsetFromUtc) {
    platform::LocalTime time;
    time.year = 2026;
    time.month = 3;
    time.day = 9;
    time.hour = 7;
    time.minute = 5;
    time.second = 4;
    time.utc_offset_minutes = 60;
    EXPECT_EQ(audit::AuditTime(time), "2026-03-09 07:05:04 +0100");
    time.utc_offset_minutes = -(9 * 60 + 30);
    EXPECT_EQ(audit::AuditTime(time), "2026-03-09 07:05:04 -0930");
}

}  // namespace
