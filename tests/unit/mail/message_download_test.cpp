#include "mail/message_download.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "../pages/pages_fixture.h"
#include "mail_fixture.h"

namespace {

class MessageDownload : public pages_testing::Installation {
protected:
    MessageDownload() {
        temp_.Write(
            "MAIL/bob/00001A2B.CNM",
            mail_testing::Stored("Subject: x\n"
                                 "Content-Type: multipart/mixed; boundary=B\n\n"
                                 "--B\n\nhello\n"
                                 "--B\nContent-Type: application/octet-stream\n"
                                 "Content-Disposition: attachment; filename=\"D:\\out\\da\"\"ta.bin\"\n"
                                 "Content-Transfer-Encoding: base64\n\nAAEC\n"
                                 "--B--\n"));
        temp_.Write("MAIL/secret.CNM", "Subject: not bob's\r\n\r\n");
    }

    pages::PageRequest Request(std::string_view user) { return {context_, settings_, user, false, &locale_}; }

    std::string Prepared(const http::Params& params, std::string_view user = "admin") {
        return mail::PrepareDownload(Request(user), params).MsgPath;
    }

    std::string BobMessage() const { return settings_.MailboxRoot + "bob\\00001A2B.CNM"; }

    mail::MailLocale locale_ = mail_testing::EnglishLocale();
};

TEST_F(MessageDownload, PreparationFindsTheMessageOnlyWhenAccessIsGranted) {
    struct Case {
        http::Params params;
        std::string user;
        bool prepared;
    };
    const Case cases[] = {
        {{"account=bob", "msgid=00001A2B.CNM", "streammsg=1"}, "admin", true},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "bob", true},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1", "password=bobpw"}, "", true},
        {{"msgid=00001A2B.CNM", "streammsg=1"}, "bob", true},  // the own mailbox by default
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "", false},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "maximilian", false},
        {{"account=bob", "msgid=00001A2B.CNM"}, "admin", false},  // neither kind of download
        {{"account=bob", "msgid=00001A2B.CNM", "savepart=1"}, "admin", false},
        {{"account=bob", "msgid=NOSUCH.CNM", "streammsg=1"}, "admin", false},
        {{"account=bob", "msgid=..\\secret.CNM", "streammsg=1"}, "admin", false},
        {{"account=bob", "msgid=../secret.CNM", "streammsg=1"}, "admin", false},
        {{"account=nobody", "msgid=00001A2B.CNM", "streammsg=1"}, "admin", false},
        {{"account=bob", "maildir=" + settings_.MailboxRoot + "bob", "msgid=00001A2B.CNM", "streammsg=1"},
         "bob",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + ": " + c.params.back());
        EXPECT_EQ(Prepared(c.params, c.user), c.prepared ? BobMessage() : "");
    }
    // The administrator's folder of choice.
    EXPECT_EQ(Prepared({"account=x", "maildir=" + settings_.MailboxRoot, "msgid=secret.CNM", "streammsg=1"}),
              settings_.MailboxRoot + "\\secret.CNM");
}

TEST_F(MessageDownload, APathSentByTheClientIsNeverRead) {
    http::Params params = {"MsgPath=" + settings_.MailboxRoot + "secret.CNM", "account=bob",
                           "msgid=NOSUCH.CNM", "streammsg=1"};
    const mail::PreparedDownload download = mail::PrepareDownload(Request("admin"), params);
    EXPECT_EQ(download.MsgPath, "");
    std::vector<std::string> headers;
    std::string body;
    mail::StreamWholeMessage(Request("admin"), params, download, headers, body);
    EXPECT_EQ(body, "");
    EXPECT_EQ(headers, (std::vector<std::string>{"Content-Type: application/octet-stream; name=NOSUCH.CNM",
                                                 "Content-Disposition: attachment; filename=\"NOSUCH.CNM\"",
                                                 "X-Content-Type-Options: nosniff"}));
}

TEST_F(MessageDownload, WholeMessagesAndParts) {
    const mail::PreparedDownload download{BobMessage()};
    std::vector<std::string> headers;
    std::string body;
    mail::StreamWholeMessage(Request("admin"), {"msgid=00001A2B.CNM", "streammsg=1"}, download, headers,
                             body);
    EXPECT_EQ(body.substr(0, 14), "Subject: x\r\nCo");
    EXPECT_EQ(headers.size(), 3u);

    struct Case {
        std::string part;
        std::string body;
        std::vector<std::string> headers;
    };
    const Case cases[] = {
        {"1",
         "hello\r\n",
         {"Content-type: text/plain", "Content-Disposition: attachment; filename=\"mimepart.txt\""}},
        {"2",
         std::string("\0\1\2", 3),
         {"Content-type: APPLICATION/OCTET-STREAM",
          "Content-Disposition: attachment; filename=\"da_ta.bin\""}},
        {"7", "", {"Content-type: /", "Content-Disposition: attachment; filename=\"mimepart.txt\""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        headers.clear();
        body.clear();
        mail::StreamSinglePart(Request("admin"), {"streampart=" + c.part}, download, headers, body);
        EXPECT_EQ(body, c.body);
        auto expected = c.headers;
        expected.push_back("X-Content-Type-Options: nosniff");
        EXPECT_EQ(headers, expected);
    }
    EXPECT_THROW(mail::StreamSinglePart(Request("admin"), {"streampart=two"}, download, headers, body),
                 std::invalid_argument);
    EXPECT_THROW(mail::StreamSinglePart(Request("admin"), {}, download, headers, body),
                 std::invalid_argument);
}

}  // namespace
