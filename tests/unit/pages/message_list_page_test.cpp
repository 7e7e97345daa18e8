#include "pages/message_list_page.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <cstdio>

#include "../mail/mail_fixture.h"
#include "mail/message_lines.h"
#include "pages/page_frame.h"
#include "pages_fixture.h"
#include "support/counting_files.h"

namespace {

using pages_testing::Text;

class MessageList : public pages_testing::Installation {
protected:
    std::string List(const http::Params& params, std::string_view user = "admin") {
        return Text(pages::BuildMessageList({context_, settings_, user, false, &locale_},
                                            Concatenated({"account=bob"}, params)));
    }

    // Message files of bob's mailbox, 00000001.CNM and on, each with its number as subject.
    void WriteMessages(int count) {
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%08X.CNM", i);
            temp_.Write(
                std::string("MAIL/bob/") + name,
                mail_testing::Stored("From: sender" + std::to_string(i) + "@x.test\nSubject: message " +
                                     std::to_string(i) + "\n\nbody\n"));
        }
    }

    // The subjects of the rows, in order.
    static std::vector<std::string> Subjects(const std::string& page) {
        std::vector<std::string> subjects;
        for (auto at = page.find("service=readmail&amp;msgid="); at != std::string::npos;
             at = page.find("service=readmail&amp;msgid=", at + 1)) {
            const std::size_t start = page.find("\">", at) + 2;
            subjects.push_back(page.substr(start, page.find("</a>", start) - start));
        }
        return subjects;
    }

    mail::MailLocale locale_ = mail_testing::EnglishLocale();
};

TEST_F(MessageList, PagesAreKeptWithinTheMessagesThereAre) {
    WriteMessages(45);
    struct Case {
        const char* page;
        const char* range;
        const char* first_subject;
        std::size_t rows;
    };
    const Case cases[] = {
        {"", "Messages 1 to 20 of 45", "message 45", 20},
        {"1", "Messages 1 to 20 of 45", "message 45", 20},
        {"2", "Messages 21 to 40 of 45", "message 25", 20},
        {" 3 ", "Messages 41 to 45 of 45", "message 5", 5},
        {"4", "Messages 41 to 45 of 45", "message 5", 5},
        {"99999999999", "Messages 1 to 20 of 45", "message 45", 20},
        {"0", "Messages 1 to 20 of 45", "message 45", 20},
        {"-2", "Messages 1 to 20 of 45", "message 45", 20},
        {"two", "Messages 1 to 20 of 45", "message 45", 20},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.page);
        const std::string page = List({std::string("page=") + c.page});
        EXPECT_NE(page.find(c.range), std::string::npos) << page;
        const auto subjects = Subjects(page);
        ASSERT_EQ(subjects.size(), c.rows);
        EXPECT_EQ(subjects.front(), c.first_subject);
    }
}

TEST_F(MessageList, PagingLinksGoBothWaysAndStopAtTheEnds) {
    WriteMessages(45);
    const std::string link = "<a href=\"/?action=mailbox&amp;account=bob&amp;service=messages&amp;page=";
    EXPECT_NE(List({}).find("<p class=\"paging\"><span class=\"disabled\">First</span> | <span "
                            "class=\"disabled\">Previous</span> | Page 1 of 3 | " +
                            link + "2\">Next</a> | " + link + "3\">Last</a></p>"),
              std::string::npos);
    EXPECT_NE(
        List({"page=2"})
            .find("<p class=\"paging\">" + link + "1\">First</a> | " + link +
                  "1\">Previous</a> | Page 2 of 3 | " + link + "3\">Next</a> | " + link + "3\">Last</a></p>"),
        std::string::npos);
    EXPECT_NE(List({"page=3"})
                  .find(link + "2\">Previous</a> | Page 3 of 3 | <span class=\"disabled\">Next</span> | "
                               "<span class=\"disabled\">Last</span></p>"),
              std::string::npos);
}

TEST_F(MessageList, ARowShowsTheMessageEscapedAndOpensIt) {
    temp_.Write("MAIL/bob/00000001.CNM",
                mail_testing::Stored("From: \"<b>Eve</b>\" <eve@x.test>\nSubject: <script>x</script>\n"
                                     "Date: Tue, 5 Mar 2024 10:00:00 +0000\n"
                                     "Content-Type: multipart/mixed; boundary=B\n\n"
                                     "--B\n\nhi\n"
                                     "--B\nContent-Disposition: attachment; filename=a.bin\n\nA\n"
                                     "--B\nContent-Disposition: attachment; filename=b.bin\n\nB\n--B--\n"));
    temp_.Write("MAIL/bob/00000002.cnm", mail_testing::Stored("From: a@x.test\n\nno subject\n"));
    const std::string page = List({});
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_EQ(page.find("<b>"), std::string::npos);
    EXPECT_NE(
        page.find("<a href=\"/?action=mailbox&amp;account=bob&amp;service=readmail&amp;msgid=00000002.cnm\">"
                  "(no subject)</a>"),
        std::string::npos);
    const std::size_t row = page.find("msgid=00000001.CNM");
    ASSERT_NE(row, std::string::npos);
    EXPECT_NE(page.find("&lt;script&gt;x&lt;/script&gt;</a></td><td>", row), std::string::npos);
    EXPECT_NE(page.find("</td><td class=\"number\">2</td></tr>", row), std::string::npos)
        << "two attachments";
    EXPECT_NE(page.find("Messages 1 to 2 of 2"), std::string::npos);
}

TEST_F(MessageList, AccessIsTheMailboxPagesRule) {
    WriteMessages(1);
    struct Case {
        http::Params params;
        const char* user;
        const char* shows;
    };
    const Case cases[] = {
        {{}, "bob", "<H2>Messages: bob</H2>"},
        {{}, "admin", "<H2>Messages: bob</H2>"},
        {{"password=bobpw"}, "", "<H2>Messages: bob</H2>"},
        {{}, "maximilian", "sufficient privileges"},
        {{"password=wrong"}, "", "<P><STRONG>The password for mailbox bob is wrong.</STRONG></P>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user);
        const std::string page = List(c.params, c.user);
        EXPECT_NE(page.find(c.shows), std::string::npos) << page;
        EXPECT_EQ(page.find("message 1") != std::string::npos, std::string_view(c.shows).starts_with("<H2>"));
    }
    http::Params nobody = {"account=nobody"};
    EXPECT_NE(Text(pages::BuildMessageList({context_, settings_, "admin"}, nobody))
                  .find("<P><STRONG>Mailbox nobody not found.</STRONG></P>"),
              std::string::npos);
}

// The rows show header fields and the listing's sizes, so a message's size costs the list nothing:
// a hundred megabytes are read no further than their header, a piece at a time.
TEST_F(MessageList, AHundredMegabyteMessageIsReadNoFurtherThanItsRowShows) {
    WriteMessages(3);
    std::string large = mail_testing::Stored("From: large@x.test\nSubject: a hundred megabytes\n\n");
    large.resize(100 * 1024 * 1024, 'x');
    temp_.Write("MAIL/bob/00000004.CNM", large);
    testing_support::CountingFiles files;
    corvane::CorvaneContext context(corvane::Machine{files, registry_, clock_, windows_, services_},
                                    session_);
    http::Params params{"account=bob"};
    const std::string page =
        Text(pages::BuildMessageList({context, settings_, "admin", false, &locale_}, params));
    EXPECT_NE(page.find("a hundred megabytes</a></td><td>12/30/1899</td><td class=\"number\">104857600</td>"),
              std::string::npos)
        << page;
    EXPECT_EQ(Subjects(page),
              (std::vector<std::string>{"a hundred megabytes", "message 3", "message 2", "message 1"}));
    EXPECT_LE(files.BytesRead(settings_.MailboxRoot + "bob\\00000004.CNM"),
              4 * mail::MessageLines::kPieceSize);
    EXPECT_LE(files.LargestRead(), mail::MessageLines::kPieceSize);
}

TEST_F(MessageList, AnEmptyMailboxSaysSo) {
    EXPECT_NE(List({}).find("<H2>Messages: bob</H2><P><STRONG>No messages.</STRONG></P>"),
              std::string::npos);
}

}  // namespace
