#include "pages/message_download.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "../mail/mail_fixture.h"
#include "pages_fixture.h"

namespace {

// The body as it is sent: read from its source when it has one.
std::string SentBody(const http::Response& response) {
    if (!response.source) return response.body;
    std::string body(response.source->size, '\0');
    body.resize(response.source->read(body.data(), body.size()));
    return body;
}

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
        return pages::PrepareDownload(Request(user), params).MsgPath;
    }

    std::string BobMessage() const { return settings_.MailboxRoot + "bob\\00001A2B.CNM"; }

    mail::MailLocale locale_ = mail_testing::EnglishLocale();
};

TEST_F(MessageDownload, PreparationFindsTheMessageOnlyWhenAccessIsGrantedAndSaysWhyNot) {
    using Refusal = pages::DownloadRefusal;
    struct Case {
        http::Params params;
        std::string user;
        Refusal refusal;
    };
    const Case cases[] = {
        {{"account=bob", "msgid=00001A2B.CNM", "streammsg=1"}, "admin", Refusal::kNone},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "bob", Refusal::kNone},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1", "password=bobpw"}, "", Refusal::kNone},
        {{"msgid=00001A2B.CNM", "streammsg=1"}, "bob", Refusal::kNone},  // the own mailbox by default
        {{"msgid=00001A2B.CNM", "streammsg=1"}, "", Refusal::kNoMailboxName},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "", Refusal::kAccessDenied},
        {{"account=bob", "msgid=00001A2B.CNM", "streampart=1"}, "maximilian", Refusal::kAccessDenied},
        {{"account=bob", "msgid=00001A2B.CNM"}, "admin", Refusal::kNoDownload},  // neither kind of download
        {{"account=bob", "msgid=00001A2B.CNM", "savepart=1"}, "admin", Refusal::kNoDownload},
        {{"account=bob", "msgid=00001A2B.CNM", "viewpart=1"}, "bob", Refusal::kNone},
        {{"account=bob", "msgid=00001A2B.CNM", "viewpart=1"}, "maximilian", Refusal::kAccessDenied},
        {{"account=bob", "msgid=NOSUCH.CNM", "streammsg=1"}, "admin", Refusal::kNoSuchMessage},
        {{"account=bob", "msgid=..\\secret.CNM", "streammsg=1"}, "admin", Refusal::kNoSuchMessage},
        {{"account=bob", "msgid=../secret.CNM", "streammsg=1"}, "admin", Refusal::kNoSuchMessage},
        {{"account=bob", "msgid=PASSWD.CV", "streammsg=1"}, "admin", Refusal::kNoSuchMessage},
        {{"account=bob", "msgid=PASSWD.CV", "streampart=0"}, "bob", Refusal::kNoSuchMessage},
        {{"account=nobody", "msgid=00001A2B.CNM", "streammsg=1"}, "admin", Refusal::kNoSuchMailbox},
        {{"account=bob", "maildir=" + settings_.MailboxRoot + "bob", "msgid=00001A2B.CNM", "streammsg=1"},
         "bob",
         Refusal::kAccessDenied},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + ": " + c.params.back().Line());
        const pages::Download download = pages::PrepareDownload(Request(c.user), c.params);
        EXPECT_EQ(download.refusal, c.refusal);
        EXPECT_EQ(download.MsgPath, c.refusal == Refusal::kNone ? BobMessage() : "");
    }
    // The administrator's folder of choice, below the mailbox root.
    EXPECT_EQ(Prepared({"account=x", "maildir=" + settings_.MailboxRoot + "bob", "msgid=00001A2B.CNM",
                        "streammsg=1"}),
              BobMessage());
    temp_.Write("MAIL/secret.CNM", "not in a mailbox");
    EXPECT_EQ(Prepared({"account=x", "maildir=" + settings_.MailboxRoot, "msgid=secret.CNM", "streammsg=1"}),
              "");
}

TEST_F(MessageDownload, APathSentByTheClientIsNeverRead) {
    http::Params params = {"MsgPath=" + settings_.MailboxRoot + "secret.CNM", "account=bob",
                           "msgid=NOSUCH.CNM", "streammsg=1"};
    const pages::Download download = pages::PrepareDownload(Request("admin"), params);
    EXPECT_EQ(download.MsgPath, "");
    const http::Response response = pages::StreamDownload(Request("admin"), download);
    EXPECT_EQ(response.status, 404);
    EXPECT_FALSE(response.source);
    EXPECT_NE(response.body.find("No such message: NOSUCH.CNM"), std::string::npos) << response.body;
    EXPECT_EQ(response.body.find("not bob's"), std::string::npos);
}

TEST_F(MessageDownload, WholeMessagesAndParts) {
    // What the preparation found, and what of it the request asks for.
    const auto download = [this](pages::DownloadKind kind, std::string part) {
        return pages::Download{kind, BobMessage(), "00001A2B.CNM", std::move(part), {}, "bob"};
    };
    const http::Response whole =
        pages::StreamDownload(Request("admin"), download(pages::DownloadKind::kWholeMessage, ""));
    // The whole message is read while it is sent.
    ASSERT_TRUE(whole.source);
    std::string dumped(whole.source->size, '\0');
    dumped.resize(whole.source->read(dumped.data(), dumped.size()));
    EXPECT_EQ(dumped.size(), whole.source->size);
    EXPECT_EQ(dumped.substr(0, 14), "Subject: x\r\nCo");
    // A message file, named after its subject.
    EXPECT_EQ(whole.headers, (std::vector<std::string>{"Content-Type: message/rfc822",
                                                       "Content-Disposition: attachment; filename=\"x.eml\"",
                                                       "X-Content-Type-Options: nosniff"}));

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
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.part);
        const http::Response part =
            pages::StreamDownload(Request("admin"), download(pages::DownloadKind::kSinglePart, c.part));
        EXPECT_EQ(SentBody(part), c.body);
        auto expected = c.headers;
        expected.push_back("X-Content-Type-Options: nosniff");
        EXPECT_EQ(part.headers, expected);
    }
    // Beyond the last part, and before the first.
    for (const char* missing : {"3", "7", "-1"}) {
        SCOPED_TRACE(missing);
        const http::Response part =
            pages::StreamDownload(Request("admin"), download(pages::DownloadKind::kSinglePart, missing));
        EXPECT_EQ(part.status, 404);
        EXPECT_NE(part.body.find("Message 00001A2B.CNM has no part " + std::string(missing) + "."),
                  std::string::npos)
            << part.body;
    }
    EXPECT_THROW(pages::StreamDownload(Request("admin"), download(pages::DownloadKind::kSinglePart, "two")),
                 std::invalid_argument);
    EXPECT_THROW(pages::StreamDownload(Request("admin"), download(pages::DownloadKind::kSinglePart, "")),
                 std::invalid_argument);
}

// A file uuencoded in a text part is asked for by the part and its place in the text.
TEST_F(MessageDownload, AUuencodedFileInAText) {
    temp_.Write("MAIL/bob/00000003.CNM",
                mail_testing::Stored("Subject: old\n\nThe notes:\nbegin 644 notes.txt\n"
                                     "42&5L;&\\L(&]L9\"!G871E=V%Y(0H \n`\nend\n"));
    const auto sent = [this](std::string file) {
        const pages::Download prepared = pages::PrepareDownload(
            Request("bob"), {"account=bob", "msgid=00000003.CNM", "streampart=0", "uufile=" + file});
        return pages::StreamDownload(Request("bob"), prepared);
    };
    const http::Response found = sent("0");
    EXPECT_EQ(found.status, 200);
    EXPECT_EQ(SentBody(found), "Hello, old gateway!\n");
    EXPECT_EQ(found.headers,
              (std::vector<std::string>{"Content-type: application/octet-stream",
                                        "Content-Disposition: attachment; filename=\"notes.txt\"",
                                        "X-Content-Type-Options: nosniff"}));
    const http::Response missing = sent("1");
    EXPECT_EQ(missing.status, 404);
    EXPECT_NE(missing.body.find("Message 00000003.CNM has no file 1 in part 0."), std::string::npos);
}

// The "view" link opens a page of ours: a bar back to the message, the part in a sandboxed frame.
TEST_F(MessageDownload, AViewedHtmlPartSitsInAPageOfOurs) {
    const auto page = [this](std::string_view user, std::string msg_id) {
        return Answered(Request(user), {"action=exec", "account=bob", "msgid=" + msg_id, "showpart=2"});
    };
    const std::string bobs = page("bob", "00001A2B.CNM");
    EXPECT_NE(bobs.find("<a href=\"/?action=mailbox&amp;service=readmail&amp;msgid=00001A2B.CNM\">Back to "
                        "the message</a>"),
              std::string::npos)
        << bobs;
    EXPECT_NE(bobs.find("<iframe class=\"html-part\" sandbox "
                        "src=\"/?action=exec&amp;msgid=00001A2B.CNM&amp;account=bob&amp;viewpart=2\" "
                        "title=\"HTML text of the message\"></iframe>"),
              std::string::npos)
        << bobs;
    // The administrator's way back names the mailbox; nobody else's mailbox opens, nor a file that
    // is no message of it.
    EXPECT_NE(page("admin", "00001A2B.CNM").find("service=readmail&amp;msgid=00001A2B.CNM"),
              std::string::npos);
    EXPECT_NE(page("admin", "00001A2B.CNM").find("account=bob&amp;service=readmail"), std::string::npos);
    EXPECT_EQ(page("maximili", "00001A2B.CNM").find("<iframe"), std::string::npos);
    for (const std::string missing : {"NOSUCH.CNM", "PASSWD.CV", "..\\secret.CNM"}) {
        SCOPED_TRACE(missing);
        const std::string refused = page("bob", missing);
        EXPECT_EQ(refused.find("<iframe"), std::string::npos);
        EXPECT_NE(refused.find("No such message"), std::string::npos);
    }
}

TEST_F(MessageDownload, AViewedHtmlPartIsInlineUnderAPolicyThatKeepsItInert) {
    temp_.Write("MAIL/bob/00000002.CNM",
                mail_testing::Stored(
                    "Content-Type: multipart/alternative; boundary=B\n\n"
                    "--B\nContent-Type: text/plain\n\nplain\n"
                    "--B\nContent-Type: TEXT/HTML\n\n<script>alert(1)</script><img src=\"http://x/\">\n"
                    "--B--\n"));
    const pages::Download prepared =
        pages::PrepareDownload(Request("bob"), {"account=bob", "msgid=00000002.CNM", "viewpart=2"});
    EXPECT_EQ(prepared.kind, pages::DownloadKind::kViewedPart);
    EXPECT_EQ(prepared.part, "2");
    const std::string policy =
        "Content-Security-Policy: sandbox; default-src 'none'; img-src data:; frame-ancestors 'self'";
    // Framed by our page around it alone.
    const std::string framing = "X-Frame-Options: SAMEORIGIN";
    const http::Response html = pages::StreamDownload(Request("bob"), prepared);
    EXPECT_EQ(SentBody(html), "<script>alert(1)</script><img src=\"http://x/\">\r\n");
    EXPECT_EQ(html.headers,
              (std::vector<std::string>{"Content-type: TEXT/HTML", "Content-Disposition: inline", policy,
                                        framing, "X-Content-Type-Options: nosniff"}));
    // Any other part asked for this way stays a file to save, under the same policy.
    pages::Download plain = prepared;
    plain.part = "1";
    EXPECT_EQ(pages::StreamDownload(Request("bob"), plain).headers,
              (std::vector<std::string>{"Content-type: TEXT/PLAIN",
                                        "Content-Disposition: attachment; filename=\"mimepart.txt\"", policy,
                                        framing, "X-Content-Type-Options: nosniff"}));
    // Pages in UTF-8 name the converted part's charset, and an HTML part is still shown inline.
    pages::PageRequest in_utf8 = Request("bob");
    in_utf8.page_charset = mail::CharsetId::kUtf8;
    EXPECT_EQ(
        pages::StreamDownload(in_utf8, prepared).headers,
        (std::vector<std::string>{"Content-type: TEXT/HTML; charset=UTF-8", "Content-Disposition: inline",
                                  policy, framing, "X-Content-Type-Options: nosniff"}));
    // A part asked for both ways is downloaded.
    EXPECT_EQ(pages::PrepareDownload(Request("bob"),
                                     {"account=bob", "msgid=00000002.CNM", "streampart=2", "viewpart=2"})
                  .kind,
              pages::DownloadKind::kSinglePart);
}

}  // namespace
