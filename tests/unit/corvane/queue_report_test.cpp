#include "corvane/queue_report.h"

#include <gtest/gtest.h>

#include <optional>

#include "corvane_folder.h"
#include "platform/date_text.h"
#include "support/temp_dir.h"

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#endif

namespace {

using Lines = std::vector<std::string>;

constexpr const char* kControl = "FR: john\r\nOS: 261207203015\r\nBA: mary\r\n";

// A Corvane folder with a mail queue, an SMTP queue and a mailbox root.
class Queue : public corvane_testing::CorvaneFolder {
protected:
    Queue() {
        temp_.MakeFolder("QUEUE");
        temp_.MakeFolder("SMTPQ");
        settings_.MailQueueDir = temp_.str() + "\\QUEUE";
        settings_.SmtpQueueDir = temp_.str() + "\\SMTPQ";
        settings_.MailboxRoot = temp_.str() + "\\MAIL\\";
    }

    // The session lines written since the last call.
    Lines TakeLog() {
        const Lines all = session_.Lines();
        Lines fresh(all.begin() + static_cast<std::ptrdiff_t>(taken_), all.end());
        taken_ = all.size();
        return fresh;
    }

private:
    std::size_t taken_ = 0;
};

TEST_F(Queue, ControlFileGivesSenderSubmissionTimeSizeAndFirstRecipient) {
    struct Case {
        const char* what;
        std::string control;
        std::string line;
    };
    const std::string long_recipient(120, 'r');
    const Case cases[] = {
        {"usual", kControl, "A0001234  john  2026-12-07 20:30:15  (1234)  mary\r\n"},
        {"keys without regard to case, first one wins",
         "fr: first\nFR: second\nos: 261207203015\nba:r1\nBA: r2\n",
         "A0001234  first  2026-12-07 20:30:15  (1234) r1\r\n"},
        {"sender cut to 25 before its blanks go",
         "FR:    " + std::string(30, 's') + "\r\nOS: 261207203015\r\nBA: m\r\n",
         "A0001234  " + std::string(21, 's') + "  2026-12-07 20:30:15  (1234)  m\r\n"},
        {"line cut to 95", std::string("FR: john\r\nOS: 261207203015\r\nBA: ") + long_recipient,
         ("A0001234  john  2026-12-07 20:30:15  (1234)  " + long_recipient).substr(0, 95) + "\r\n"},
        {"a key needs its colon at once", "FR john\r\n FR: x\r\nOS: 261207203015\r\n",
         "A0001234    2026-12-07 20:30:15  (1234) \r\n"},
        {"no keys", "", "A0001234    20  (1234) \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        temp_.Write("QUEUE/A0001234.QCF", c.control);
        const auto message =
            corvane::DescribeQueueMessage(files_, settings_.MailQueueDir, "A0001234.QDF", 1234, clock_.now);
        EXPECT_EQ(message.line, c.line);
        EXPECT_TRUE(message.counts);
    }

    const auto orphan =
        corvane::DescribeQueueMessage(files_, settings_.MailQueueDir, "B0000001.QDF", 7, clock_.now);
    EXPECT_EQ(orphan.line, "Error: Message file B0000001.QDF has no matching control file\r\n");
    EXPECT_FALSE(orphan.counts);
}

#ifdef _WIN32
TEST_F(Queue, AControlFileCorvaneHoldsShowsTheDataFilesTimeInstead) {
    const auto control = temp_.Write("QUEUE/A0001234.QCF", kControl);
    int fd = -1;
    ASSERT_EQ(_sopen_s(&fd, control.string().c_str(), _O_RDWR, _SH_DENYRW, _S_IREAD | _S_IWRITE), 0);
    clock_.SetDate(2026, 12, 7, 20, 30, 15);
    const auto message =
        corvane::DescribeQueueMessage(files_, settings_.MailQueueDir, "A0001234.QDF", 1234, clock_.now);
    _close(fd);
    const std::string time =
        platform::FormatLocaleDateTime(clock_.now, platform::SystemLocaleFormats()).substr(0, 19);
    EXPECT_EQ(message.line,
              "A0001234  [Unknown; file locked]  " + time + "  (1234) [Unknown; file locked]\r\n");
    EXPECT_FALSE(message.counts);
}
#endif

// A queue's figures, compared as one value.
struct Counts {
    std::uint64_t messages;
    std::uint64_t files;
    std::uint64_t bytes;
    bool operator==(const Counts&) const = default;
};
std::optional<Counts> CountsOf(const std::optional<corvane::QueueFolderReport>& queue) {
    if (!queue) return std::nullopt;
    return Counts{queue->messages, queue->files, queue->bytes};
}

TEST_F(Queue, PageFormListsEachQueueAndCountsFilesBytesAndMessages) {
    temp_.Write("QUEUE/A0001234.QDF", std::string(1000, 'd'));
    temp_.Write("QUEUE/A0001234.QCF", kControl);  // 38 bytes
    temp_.Write("QUEUE/x.qdf", "abc");            // a file, not a message
    temp_.Write("QUEUE/sub/C0000001.QDF", "not scanned");
#ifndef _WIN32
    temp_.Write("QUEUE/.hidden.QDF", "hidden files are left out");
#endif
    temp_.Write("SMTPQ/B0000001.QDF", "<b>&</b>");  // no control file: listed, not counted

    const corvane::QueueReport report = corvane::ReadQueueReport(context_, settings_);
    ASSERT_TRUE(report.mail_queue);
    EXPECT_EQ(report.mail_queue->lines, (Lines{"A0001234  john  2026-12-07 20:30:15  (1000)  mary\r\n"}));
    EXPECT_EQ(CountsOf(report.mail_queue), (Counts{1, 3, 1041}));
    ASSERT_TRUE(report.smtp_queue);
    EXPECT_EQ(report.smtp_queue->lines,
              (Lines{"Error: Message file B0000001.QDF has no matching control file\r\n"}));
    EXPECT_EQ(CountsOf(report.smtp_queue), (Counts{0, 1, 8}));
    EXPECT_TRUE(session_.Lines().empty());
}

TEST_F(Queue, LogFormWritesCountsAndReadsNoControlFile) {
    temp_.Write("QUEUE/A0001234.QDF", "d");
    temp_.Write("QUEUE/A0001234.QCF", kControl);
    temp_.Write("QUEUE/A0009999.QDF", "d");
    temp_.Write("QUEUE/B0000001.QDF", "d");
    temp_.Write("QUEUE/b0000001.qcf", "");  // found as Windows finds names
    temp_.Write("QUEUE/C0000001.QDF", "no control file");
    temp_.Write("QUEUE/x.qdf", "abc");
    temp_.Write("QUEUE/x.QCF", "");

    corvane::LogQueueReport(context_, settings_);
    EXPECT_EQ(session_.Lines(), (Lines{"Mail queue: " + settings_.MailQueueDir, "Messages in queue: 2",
                                       "Files in queue directory: 8", "SMTP queue",
                                       "Messages in SMTP queue: 0", "Files in SMTP queue directory: 0"}));
}

TEST_F(Queue, MissingAndSharedFoldersReportOnlyWhatIsThere) {
    temp_.Write("QUEUE/A0001234.QDF", "d");
    temp_.Write("QUEUE/A0001234.QCF", kControl);
    const std::string queue = settings_.MailQueueDir;
    const std::string smtp = settings_.SmtpQueueDir;
    const std::string missing = temp_.str() + "\\NOWHERE";
    struct Case {
        std::string mail;
        std::string smtp;
        Lines log;
        std::optional<Counts> mail_counts;
        std::optional<Counts> smtp_counts;
        Lines page_log;  // what the page form writes
    };
    const Counts queue_counts{1, 2, 39};
    const Counts smtp_counts{0, 0, 0};
    const Case cases[] = {
        {queue,
         queue,
         {"Mail queue: " + queue, "Messages in queue: 1", "Files in queue directory: 2"},
         queue_counts,
         std::nullopt,
         {}},
        {queue,
         missing,
         {"Mail queue: " + queue, "Messages in queue: 1", "Files in queue directory: 2",
          "SMTP queue directory missing"},
         queue_counts,
         std::nullopt,
         {"SMTP queue directory missing"}},
        {missing,
         smtp,
         {"Mail queue directory missing", "SMTP queue", "Messages in SMTP queue: 0",
          "Files in SMTP queue directory: 0"},
         std::nullopt,
         smtp_counts,
         {"Mail queue directory missing"}},
        {missing,
         missing,
         {"Mail queue directory missing"},
         std::nullopt,
         std::nullopt,
         {"Mail queue directory missing"}},
        {"",
         "",
         {"Mail queue directory missing"},
         std::nullopt,
         std::nullopt,
         {"Mail queue directory missing"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail + " / " + c.smtp);
        settings_.MailQueueDir = c.mail;
        settings_.SmtpQueueDir = c.smtp;
        corvane::LogQueueReport(context_, settings_);
        EXPECT_EQ(TakeLog(), c.log);

        const corvane::QueueReport report = corvane::ReadQueueReport(context_, settings_);
        EXPECT_EQ(TakeLog(), c.page_log);
        EXPECT_EQ(CountsOf(report.mail_queue), c.mail_counts);
        EXPECT_EQ(CountsOf(report.smtp_queue), c.smtp_counts);
    }
}

TEST_F(Queue, InventoryCountsUserLinesOrMailboxFoldersWithPasswordFiles) {
    settings_.SmtpQueueDir = settings_.MailQueueDir;
    auto then_queue = [&](Lines head) {
        const Lines queue{"Mail queue: " + settings_.MailQueueDir, "Messages in queue: 0",
                          "Files in queue directory: 0"};
        head.insert(head.end(), queue.begin(), queue.end());
        return head;
    };

    corvane::MailboxInventory(context_, settings_);
    EXPECT_EQ(TakeLog(), then_queue({"Mailbox directory missing"}));

    temp_.Write("MAIL/Admin/PASSWD.CV", "POP3_access: a\r\n");
    temp_.Write("MAIL/bob/PASSWD.CV", "");
    temp_.MakeFolder("MAIL/bare");
    temp_.Write("MAIL/old.box/PASSWD.CV", "");  // a name with an extension is no mailbox
    temp_.Write("MAIL/PASSWD.CV", "");
    corvane::MailboxInventory(context_, settings_);
    EXPECT_EQ(TakeLog(), then_queue({"Mailbox directory: " + settings_.MailboxRoot,
                                     "Mailbox user file missing", "Mailbox count: 2"}));

    temp_.Write("MAIL/CMAIL.USR", "U;Admin;Postmaster\r\nU;bob;Bob\r\n\r\nU;gone;Gone\r\n");
    corvane::MailboxInventory(context_, settings_);
    EXPECT_EQ(TakeLog(), then_queue({"Mailbox directory: " + settings_.MailboxRoot, "Mailbox count: 4"}));
}

}  // namespace
