// What a list of messages shows of a message without loading it: the same as the loaded message
// shows, for a message of any shape, read in bounded pieces, and no further than it must.
#include "mail/header_fields.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "mail/mail_wrapper.h"
#include "mail_fixture.h"
#include "support/counting_files.h"
#include "support/source_paths.h"
#include "support/temp_dir.h"

namespace {

using mail_testing::Stored;

class ListReading : public ::testing::Test {
protected:
    // The loaded message's From, Subject, Date and attachment count against the bounded reading's.
    void ExpectAsLoaded(const std::string& path) {
        mail::TMailWrapper loaded(files_, locale_);
        loaded.MessageFile = path;
        loaded.LoadMessage();
        mail::TMailWrapper header(files_, locale_);
        header.MessageFile = path;
        header.LoadHeader();
        EXPECT_EQ(header.From(), loaded.From());
        EXPECT_EQ(header.Subject(), loaded.Subject());
        EXPECT_EQ(header.Date(), loaded.Date());
        const auto attachments = header.CountAttachments();
        ASSERT_TRUE(attachments) << "a message this small is counted whole when it must be";
        EXPECT_EQ(*attachments, loaded.Attachments().size());
    }

    testing_support::TempDir temp_;
    testing_support::CountingFiles files_;
    mail::MailLocale locale_ = mail_testing::EnglishLocale();
};

TEST_F(ListReading, TheMessageFixturesShowAsLoaded) {
    std::size_t messages = 0;
    for (const char* folder :
         {"tests/oracle/messages", "demo/MAIL/Admin", "demo/MAIL/alice", "demo/MAIL/bob"}) {
        for (const auto& entry : std::filesystem::directory_iterator(testing_support::SourcePath(folder))) {
            SCOPED_TRACE(entry.path().string());
            ++messages;
            ExpectAsLoaded(entry.path().string());
            // The same message with bare LF line ends.
            std::ifstream in(entry.path(), std::ios::binary);
            std::string with_lf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::erase(with_lf, '\r');
            ExpectAsLoaded(temp_.Write("lf.CNM", with_lf).string());
        }
    }
    EXPECT_GT(messages, 50u);
}

// The header rules the loaded message follows: folding, the last field of a name winning, the
// end of the header at an empty line or a field of blanks, the file's last line continuing nothing.
TEST_F(ListReading, TheHeaderRulesShowAsLoaded) {
    const std::string long_subject(100000, 's');
    const std::string cases[] = {
        "",
        "no header line end",
        "From: a@x\nSubject: first\nSubject: last\nDate: Tue, 5 Mar 2024 10:00:00 +0000\n\nbody\n",
        "Subject: folded\n\tover\n  three lines\nFrom: =?utf-8?q?J=C3=BCrgen?= <j@x>\n\nbody\n",
        "Subject: before blanks\n   \nFrom: after blanks@x\n\nbody\n",
        "X-Blank:\n   \n continued\nSubject: after a folded field of blanks\n\n",
        "Subject: cut\n continued by the last line",
        "Subject: cut\n \"",
        "From:a@x\r\rSubject: after a lone CR\r",
        "subject: lower case\nFROM: upper@x\ndate: Sun, 06 Nov 1994 08:49:37 GMT\n\n",
        "Subject: " + long_subject + "\n\n",
        "Subject: x\n" + long_subject + "\n\nnot a field\n",
        "Content-Type: multipart/mixed; boundary=B\n\n--B\nContent-Disposition: attachment; filename=a\n\nA\n"
        "--B\nContent-Disposition: ATTACHMENT\n\nB\n--B\nContent-Type: message/rfc822\n\n"
        "Content-Disposition: attachment\n\ninner\n--B--\nepilogue\n",
        "Content-Disposition: attachment; filename=whole.bin\n\nthe root itself\n",
    };
    for (const auto& message : cases) {
        SCOPED_TRACE(testing::PrintToString(message.substr(0, 60)));
        ExpectAsLoaded(temp_.Write("edge.CNM", Stored(message)).string());
        ExpectAsLoaded(temp_.Write("edge.CNM", message).string());
    }
}

// A large file whose multipart needs walking is read a piece at a time to its last part; one of a
// single part is read no further than its header.
TEST_F(ListReading, AMessageOfAnySizeIsReadInBoundedPieces) {
    const std::string attachment_line(76, 'Q');
    std::string body;
    while (body.size() < 8 * 1024 * 1024)
        body += attachment_line + "\r\n";
    const std::string multipart =
        temp_
            .Write("multipart.CNM",
                   "Subject: large\r\nContent-Type: multipart/mixed; boundary=B\r\n\r\n"
                   "--B\r\n\r\ntext\r\n--B\r\nContent-Disposition: attachment; "
                   "filename=a.bin\r\nContent-Transfer-Encoding: base64\r\n\r\n" +
                       body + "--B\r\nContent-Disposition: attachment\r\n\r\nlast\r\n--B--\r\n")
            .string();
    const std::string single =
        temp_.Write("single.CNM", "Subject: one part\r\nFrom: a@x\r\n\r\n" + body).string();
    mail::TMailWrapper message(files_, locale_);
    message.MessageFile = multipart;
    message.LoadHeader();
    EXPECT_EQ(message.Subject(), "large");
    EXPECT_LE(files_.BytesRead(multipart), 2 * mail::MessageLines::kPieceSize);
    EXPECT_EQ(message.CountAttachments(), 2u);
    EXPECT_LE(files_.LargestRead(), mail::MessageLines::kPieceSize);

    message.MessageFile = single;
    message.LoadHeader();
    EXPECT_EQ(message.Subject(), "one part");
    EXPECT_EQ(message.CountAttachments(), 0u);
    EXPECT_LE(files_.BytesRead(single), 4 * mail::MessageLines::kPieceSize);
    EXPECT_LE(files_.LargestRead(), mail::MessageLines::kPieceSize);
}

TEST_F(ListReading, AMissingFileShowsNothing) {
    mail::TMailWrapper message(files_, locale_);
    message.MessageFile = (temp_.path() / "missing.CNM").string();
    message.LoadHeader();
    EXPECT_EQ(message.Subject(), "");
    EXPECT_EQ(message.CountAttachments(), 0u);
}

}  // namespace
