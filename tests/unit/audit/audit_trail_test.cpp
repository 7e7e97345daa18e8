#include "audit/audit_trail.h"

#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "support/fake_clock.h"
#include "support/temp_dir.h"

namespace {

using audit::AuditEntry;
using audit::AuditTrail;
using testing_support::ReadWholeFile;
using testing_support::TempDir;

struct TrailFixture {
    TempDir dir;
    platform::Files files;
    testing_support::FakeClock clock;
    AuditTrail trail{files, clock, (dir.path() / "audit.log").string()};
    TrailFixture() { clock.SetDate(2026, 12, 29, 22, 50, 6, 60); }
};

TEST(AuditTrail, AppendsLinesAndReadsTheNewestFirst) {
    TrailFixture f;
    EXPECT_TRUE(f.trail.Newest(10).empty()) << "no file yet";
    ASSERT_TRUE(f.trail.Record({"127.0.0.1", "Admin"}, "alice", "messages read: 1 to 20"));
    ASSERT_TRUE(f.trail.Record({"10.0.0.2", "alice"}, "alice", "password changed"));
    ASSERT_TRUE(f.trail.Record({"10.0.0.2", "Admin"}, "", "server command: shutdown"));
    EXPECT_EQ(ReadWholeFile(f.trail.Path()),
              "2026-12-29 22:50:06 +0100\t127.0.0.1\tAdmin\talice\tmessages read: 1 to 20\r\n"
              "2026-12-29 22:50:06 +0100\t10.0.0.2\talice\talice\tpassword changed\r\n"
              "2026-12-29 22:50:06 +0100\t10.0.0.2\tAdmin\t\tserver command: shutdown\r\n");
    const auto newest = f.trail.Newest(2);
    ASSERT_EQ(newest.size(), 2u);
    EXPECT_EQ(newest[0].change, "server command: shutdown");
    EXPECT_EQ(newest[1].change, "password changed");
    const auto about_alice =
        f.trail.Newest(10, [](const AuditEntry& entry) { return entry.mailbox == "alice"; });
    ASSERT_EQ(about_alice.size(), 2u);
    EXPECT_EQ(about_alice[1].user, "Admin");
}

TEST(AuditTrail, AFailedAppendSaysWhy) {
    TempDir dir;
    platform::Files files;
    testing_support::FakeClock clock;
    const AuditTrail trail(files, clock, (dir.path() / "missing" / "audit.log").string());
    std::string error;
    EXPECT_FALSE(trail.Record({"p", "u"}, "m", "c", &error));
    EXPECT_NE(error.find("audit.log"), std::string::npos) << error;
}

// Lines that cross the reading pieces' borders, a torn last line and lines that are no entries.
TEST(AuditTrail, ReadsBackwardsInPiecesOverEveryBorder) {
    for (const std::size_t change_size : {1, 7, 100, 999}) {
        SCOPED_TRACE(change_size);
        TrailFixture f;
        std::string contents;
        const int kLines = 300;
        for (int i = 0; i < kLines; ++i) {
            contents += audit::AuditLine({"t", "p", "u", std::to_string(i), std::string(change_size, 'c')});
            if (i == 150) contents += "not an entry\r\n";
        }
        f.dir.Write("audit.log", contents + "t\tp\tu\ttorn");
        const auto all = f.trail.Newest(1000);
        ASSERT_EQ(all.size(), static_cast<std::size_t>(kLines));
        for (std::size_t i = 0; i < all.size(); ++i)
            ASSERT_EQ(all[i].mailbox, std::to_string(kLines - 1 - static_cast<int>(i))) << i;
        EXPECT_EQ(f.trail.Newest(3).size(), 3u);
    }
}

TEST(AuditTrail, NeverReadsFurtherBackThanItsBound) {
    TrailFixture f;
    std::string contents = audit::AuditLine({"t", "p", "u", "alice", "old"});
    contents += std::string(AuditTrail::kMaxScanBytes, 'x') + "\r\n";
    contents += audit::AuditLine({"t", "p", "u", "bob", "new"});
    f.dir.Write("audit.log", contents);
    const auto found = f.trail.Newest(10);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].mailbox, "bob");
}

// Whole lines, each once, however the threads' appends meet.
TEST(AuditTrail, LinesFromThreadsAtOnceNeverInterleave) {
    TrailFixture f;
    constexpr int kThreads = 8;
    constexpr int kPerThread = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&f, t] {
            for (int i = 0; i < kPerThread; ++i) {
                const std::string id = std::to_string(t) + "-" + std::to_string(i);
                f.trail.Record({"p", "u"}, id, id + std::string(static_cast<std::size_t>(i % 50) * 17, 'z'));
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    const std::string contents = ReadWholeFile(f.trail.Path());
    std::set<std::string> seen;
    std::size_t start = 0;
    while (start < contents.size()) {
        const auto end = contents.find("\r\n", start);
        ASSERT_NE(end, std::string::npos);
        const auto entry = audit::ParseAuditLine(std::string_view(contents).substr(start, end - start));
        ASSERT_TRUE(entry) << contents.substr(start, end - start);
        EXPECT_EQ(entry->change.substr(0, entry->mailbox.size()), entry->mailbox);
        EXPECT_TRUE(seen.insert(entry->mailbox).second);
        start = end + 2;
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(kThreads * kPerThread));
    EXPECT_EQ(f.trail.Newest(kThreads * kPerThread).size(), static_cast<std::size_t>(kThreads * kPerThread));
}

}  // namespace
