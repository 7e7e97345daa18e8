#include "mail/message_dump.h"

#include <gtest/gtest.h>

#include "mail/mail_wrapper.h"
#include "mail_fixture.h"
#include "support/temp_dir.h"

namespace {

// The dump read in pieces of piece bytes.
std::string ReadWhole(mail::MessageDump& dump, std::size_t piece) {
    std::string all;
    std::string buffer(piece, '\0');
    while (const std::size_t n = dump.Read(buffer.data(), buffer.size()))
        all.append(buffer, 0, n);
    return all;
}

// The dump read piece by piece must be the message's own lines, each ended by CR LF, whatever the
// file's line ends and wherever a piece ends, also inside a CR LF.
TEST(MessageDump, IsTheLoadedMessagesLinesInAnyPieces) {
    std::string large;
    // A CR LF straddles the end of the first piece that is read from the file.
    large.append(16383, 'a').append("\r\nb\rc\n");
    const std::string cases[] = {
        "",
        "Subject: x\r\n\r\nbody\r\n",
        "Subject: x\n\nno final line end",
        "lone\rcr\r",
        "a\r\r\nb\n\n\r",
        "\n",
        large,
    };
    testing_support::TempDir temp;
    const platform::Files files;
    const mail::MailLocale locale = mail_testing::EnglishLocale();
    for (const auto& message : cases) {
        SCOPED_TRACE(message.substr(0, 40));
        const std::string path = temp.Write("00000001.CNM", message).string();
        mail::TMailWrapper loaded(files, locale);
        loaded.MessageFile = path;
        loaded.LoadMessage();
        std::string expected;
        std::vector<std::string> headers;
        loaded.DumpMessage(expected, headers, "");
        for (const std::size_t piece : {1, 2, 3, 16384, 65536}) {
            SCOPED_TRACE(piece);
            const auto dump = mail::MessageDump::Open(files, path);
            ASSERT_TRUE(dump);
            EXPECT_EQ(dump->Size(), expected.size());
            EXPECT_TRUE(ReadWhole(*dump, piece) == expected);
        }
    }
    EXPECT_FALSE(mail::MessageDump::Open(files, (temp.path() / "missing.CNM").string()));
}

}  // namespace
