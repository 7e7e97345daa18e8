#include "pages/reader_page.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <cstdio>
#include <filesystem>

#include "../mail/mail_fixture.h"
#include "pages/page_frame.h"
#include "pages/rendered_message_cache.h"
#include "pages_fixture.h"

namespace {

using pages_testing::Text;

class ReaderPage : public pages_testing::Installation {
protected:
    // The page as the server builds it, with the messages its cache kept; every page is checked
    // against the one built without a cache, before and after the cache has seen it.
    // The reader as the dispatcher answers it, its deletion made first.
    std::string Build(const http::Params& params, std::string_view user = "admin") {
        const http::Params reader = Concatenated({"action=mailbox", "service=readmail"}, params);
        pages::PageRequest request(context_, settings_, user, false, &locale_);
        const std::string uncached = Answered(request, reader);
        request.rendered_messages = &cache_;
        const std::string cached = Answered(request, reader);
        EXPECT_EQ(cached, uncached) << "the first time the cache sees the messages";
        EXPECT_EQ(Answered(request, reader), cached) << "built from the cache";
        return cached;
    }

    // Message files of bob's mailbox, named 00000001.CNM and on.
    std::vector<std::string> WriteMessages(int count) {
        std::vector<std::string> names;
        for (int i = 1; i <= count; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "%08X.CNM", i);
            temp_.Write(std::string("MAIL/bob/") + name,
                        mail_testing::Stored("Subject: message " + std::to_string(i) + "\n\nbody\n"));
            names.push_back(name);
        }
        return names;
    }

    // The message files in the order the folder lists them, which is the order the reader shows.
    std::vector<std::string> ListedOrder() const {
        const std::vector<platform::FolderEntry> entries =
            files_.ListFolder(settings_.MailboxRoot + "bob").ValueOr({});
        std::vector<std::string> names;
        for (const auto& entry : entries)
            if (entry.name.ends_with(".CNM")) names.push_back(entry.name);
        return names;
    }

    static int Count(const std::string& page, std::string_view what) {
        int n = 0;
        for (auto at = page.find(what); at != std::string::npos; at = page.find(what, at + 1))
            ++n;
        return n;
    }

    // The administrator's way back, to the mailbox list; a refusal's, to the status page.
    static std::string PageEnd(const pages::BackLink& back = {"Back to the mailbox list", "/?action=users"}) {
        return Text(pages::SectionSeparator()) + Text(pages::BackRow(back)) + "</TABLE>\r\n" +
               Text(pages::PageFrameClose());
    }

    mail::MailLocale locale_ = mail_testing::EnglishLocale();
    pages::RenderedMessageCache cache_{1 << 20};
};

TEST_F(ReaderPage, PagesOnTwentyMessagesAtATime) {
    WriteMessages(45);
    const auto order = ListedOrder();
    ASSERT_EQ(order.size(), 45u);

    const std::string first = Build({"account=bob"});
    EXPECT_EQ(Count(first, "Message file: "), 20);
    EXPECT_NE(first.find("Message count: 45<BR>Disk usage: "), std::string::npos);
    EXPECT_NE(first.find("Messages 1 to 20 of 45<BR></STRONG>"), std::string::npos);
    EXPECT_NE(first.find("Messages 1 to 20 of 45<BR>Action for marked items: "), std::string::npos);
    EXPECT_NE(first.find("<INPUT type=\"hidden\" name=\"previous\" value=\"" + order[20] +
                         "\"><INPUT type=\"submit\" name=\"continue\" value=\"Show more\">"),
              std::string::npos);
    EXPECT_NE(first.find("id=\"shdrs20\""), std::string::npos);
    EXPECT_EQ(first.find("hdrs21"), std::string::npos);
    EXPECT_NE(first.find("Message file: " + order[0]), std::string::npos);

    const std::string second = Build({"account=bob", "previous=" + order[20]});
    EXPECT_NE(second.find("Messages 21 to 40 of 45<BR>"), std::string::npos);
    EXPECT_NE(second.find("Message file: " + order[20]), std::string::npos);
    EXPECT_NE(second.find("id=\"shdrs1\""), std::string::npos);

    const std::string third = Build({"account=bob", "previous=" + order[40]});
    EXPECT_NE(third.find("Messages 41 to 45 of 45<BR></STRONG>"), std::string::npos);
    EXPECT_EQ(third.find("Messages 41 to 45 of 45<BR>Action"),
              std::string::npos);  // five or fewer: no bottom line
    EXPECT_EQ(third.find("Show more"), std::string::npos);
    EXPECT_EQ(third.substr(third.size() - PageEnd().size()), PageEnd());
    EXPECT_NE(third.find("</form>" + PageEnd()), std::string::npos);
}

// A message named that the mailbox does not have (deleted since the link was made) is said to be
// missing, not shown as a range of no messages; the dispatcher answers such a page with 404.
TEST_F(ReaderPage, AMessageItDoesNotHaveIsSaidToBeMissing) {
    const auto names = WriteMessages(3);
    http::Params there = {"account=bob", "msgid=" + names[1]};
    EXPECT_FALSE(
        pages::BuildReaderPage({context_, settings_, "admin", false, &locale_}, there).no_such_message);
    for (const char* name : {"msgid", "previous"}) {
        SCOPED_TRACE(name);
        http::Params params = {"account=bob", std::string(name) + "=NOSUCH.CNM"};
        const pages::ReaderPage reader =
            pages::BuildReaderPage({context_, settings_, "admin", false, &locale_}, params);
        EXPECT_TRUE(reader.no_such_message);
        const std::string page = Text(reader.html);
        EXPECT_NE(page.find("<P><STRONG>No such message: NOSUCH.CNM</STRONG></P>"), std::string::npos)
            << page;
        EXPECT_EQ(Count(page, "Message file: "), 0);
        EXPECT_EQ(page.find("Messages "), std::string::npos);
        EXPECT_EQ(page.find("Show more"), std::string::npos);
        EXPECT_EQ(page.substr(page.size() - PageEnd().size()), PageEnd());
    }
}

TEST_F(ReaderPage, AMessageOpenedFromTheListStandsAloneAndShowMoreGoesOnFromIt) {
    WriteMessages(3);
    const auto order = ListedOrder();
    const std::string opened = Build({"account=bob", "msgid=" + order[1]});
    EXPECT_EQ(Count(opened, "Message file: "), 1);
    EXPECT_NE(opened.find("Message file: " + order[1]), std::string::npos);
    // It says which of how many it is, and pages both ways.
    EXPECT_NE(opened.find("Message 2 of 3<BR></STRONG>"), std::string::npos);
    const std::string reader = "/?action=mailbox&amp;account=bob&amp;service=readmail&amp;msgid=";
    EXPECT_NE(opened.find("<p class=\"paging\"><a href=\"" + reader + order[0] + "\">First</a> | <a href=\"" +
                          reader + order[0] + "\">Previous</a> | <a href=\"" + reader + order[2] +
                          "\">Next</a> | <a href=\"" + reader + order[2] + "\">Last</a></p>"),
              std::string::npos)
        << opened;
    EXPECT_NE(Build({"account=bob", "msgid=" + order[0]})
                  .find("<span class=\"disabled\">First</span> | <span class=\"disabled\">Previous</span>"),
              std::string::npos);
    EXPECT_NE(opened.find("name=\"previous\" value=\"" + order[2] + "\">"), std::string::npos);
    // "Show more" sends "previous", which pages on as before, the opened message aside.
    const std::string more = Build({"account=bob", "msgid=" + order[1], "previous=" + order[2]});
    EXPECT_NE(more.find("Messages 3 to 3 of 3<BR>"), std::string::npos);
    // The last message has nothing more to show.
    EXPECT_EQ(Build({"account=bob", "msgid=" + order[2]}).find("Show more"), std::string::npos);
}

TEST_F(ReaderPage, AMessageBlock) {
    temp_.Write("MAIL/bob/00000001.CNM",
                mail_testing::Stored("From: a@example.test\nTo: b@example.test\nSubject: hello\n"
                                     "Date: Sun, 06 Nov 1994 08:49:37 GMT\n\nbody text\n"));
    const std::string page = Build({"account=bob"}, "bob");
    const std::string expected =
        "Message file: 00000001.CNM (" +
        std::to_string(std::filesystem::file_size(temp_.path() / "MAIL" / "bob" / "00000001.CNM")) +
        " bytes)&nbsp;<a href=\"/?action=exec&msgid=00000001.CNM&account=bob&streammsg=1\">save to file</a>"
        "&nbsp;&nbsp;<label><INPUT type=\"checkbox\" name=\"selected\" value=\"00000001.CNM\">Mark"
        "<span class=\"sr-only\"> 00000001.CNM</span></label><BR>\r\n"
        "<DIV id=\"shdrs1\" style=\"display: block;\">From: a@example.test<BR>\r\nTo: b@example.test<BR>\r\n"
        "Subject: hello<BR>\r\nDate: 11/6/1994 8:49:37 AM<BR>\r\n</DIV>\r\n"
        "<DIV id=\"fhdrs1\" style=\"display: none; background: whitesmoke\">From: a@example.test<BR>\r\n"
        "To: b@example.test<BR>\r\nSubject: hello<BR>\r\nDate: Sun, 06 Nov 1994 08:49:37 "
        "GMT<BR>\r\n</DIV>\r\n"
        "Full raw headers: <a href=\"#hdrs1\" onClick=\"javascript: hdr=document.getElementById('fhdrs1'); "
        "hdr.style.display='block'; hdr=document.getElementById('shdrs1'); "
        "hdr.style.display='none';\">show</a>/"
        "<a href=\"#hdrs1\" onClick=\"javascript: hdr=document.getElementById('fhdrs1'); "
        "hdr.style.display='none';hdr=document.getElementById('shdrs1'); "
        "hdr.style.display='block';\">hide</a>"
        "<BR><details class=\"source\"><summary>Show source</summary>\r\n";
    EXPECT_NE(page.find(expected), std::string::npos) << page;
    EXPECT_NE(page.find("</TEXTAREA></label><BR>\r\n<HR>\r\n"), std::string::npos);
    EXPECT_NE(page.find("<form method=\"POST\" name=\"mail\"><input type=\"hidden\" name=\"action\" "
                        "value=\"readmail\"><input type=\"hidden\" name=\"account\" value=\"bob\">"),
              std::string::npos);
    EXPECT_EQ(session_.Lines().back(), "Reading mailbox bob");
    // The owner is not shown the server's folder; the administrator is.
    EXPECT_EQ(page.find("Mail directory"), std::string::npos);
    EXPECT_NE(Build({"account=bob"}).find("Mail directory: " + settings_.MailboxRoot + "bob<BR>"),
              std::string::npos);
}

TEST_F(ReaderPage, FiguresAndWhatIsListed) {
    struct Case {
        std::uint64_t bytes;
        const char* usage;
    };
    const Case cases[] = {
        {1048575, "1048575 bytes<BR>"}, {1048576, "1 MB<BR>"}, {3 * 1048576 + 7, "3 MB<BR>"}};
    const auto password_file = std::filesystem::file_size(temp_.path() / "MAIL" / "bob" / "PASSWD.CV");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        temp_.Write("MAIL/bob/BIG.DAT", std::string(c.bytes - password_file, 'x'));
        EXPECT_NE(Build({"account=bob"}).find(std::string("Disk usage: ") + c.usage), std::string::npos);
    }
    std::filesystem::remove(temp_.path() / "MAIL" / "bob" / "BIG.DAT");

    // Without messages the page says so and has no form buttons.
    const std::string empty = Build({"account=bob"});
    EXPECT_NE(empty.find("Disk usage: " + std::to_string(password_file) +
                         " bytes<BR></STRONG>\r\n<P><STRONG>No messages.</STRONG></P></form>" + PageEnd()),
              std::string::npos);
    EXPECT_EQ(empty.find("&&!&&"), std::string::npos);
    EXPECT_EQ(empty.find("Action for marked items"), std::string::npos);

    // A lower-case extension is listed but not counted; folders and hidden files are neither.
    temp_.Write("MAIL/bob/lower.cnm", "Subject: lower\r\n\r\n");
    temp_.MakeFolder("MAIL/bob/FOLDER.CNM");
    const std::string listed = Build({"account=bob"});
    EXPECT_NE(listed.find("Message count: 0<BR>"), std::string::npos);
    EXPECT_NE(listed.find("Message file: lower.cnm"), std::string::npos);
    EXPECT_EQ(listed.find("Message file: FOLDER.CNM"), std::string::npos);
    // The placeholder is replaced wherever it stands, a message's own text included.
    temp_.Write("MAIL/bob/00000001.CNM", "Subject: &&!&&\r\n\r\n");
    EXPECT_EQ(Build({"account=bob"}).find("&&!&&"), std::string::npos);
}

TEST_F(ReaderPage, RefusalsEndThePageAsTheyShould) {
    const std::string open = Text(pages::PageFrameOpen()) +
                             "<table width=\"100%\" border=\"0\" cellpadding=\"0\" cellspacing=\"0\">\r\n"
                             "<tr><td align=\"left\">";
    const std::string denied = Text(pages::AccessDeniedText(pages::AccessDeniedForm::kWithoutBackLink));
    struct Case {
        http::Params params;
        std::string user;
        std::string after_open;
        std::string title;
    };
    const Case cases[] = {
        {{},
         "",
         "<P><STRONG>Mailbox name not given.</STRONG></P>" + PageEnd(pages::BackToStatusPage()),
         "Mailbox name not given"},
        {{"account=bob"}, "maximilian", denied + PageEnd(pages::BackToStatusPage()), "Access denied"},
        {{"account=bob", "maildir=/tmp"}, "bob", denied, "Access denied"},
        {{"account=nobody"},
         "admin",
         "<P><STRONG>Mailbox nobody not found.</STRONG></P>",
         "Mailbox not found"},
        {{"account=bob", "password=wrong"},
         "",
         "<P><STRONG>The password for mailbox bob is wrong.</STRONG></P>",
         "Wrong password"},
        {{"account=bob", "maildir=/tmp"}, "", denied, "Access denied"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.user + " " + (c.params.empty() ? "" : c.params.back().Line()));
        EXPECT_EQ(Build(c.params, c.user), "<h1>" + c.title + "</h1>\r\n" + open + c.after_open);
    }

    // Anonymous access with the mailbox password works, and the password is not sent back.
    const std::string anonymous = Build({"account=bob", "password=bobpw"}, "");
    EXPECT_NE(anonymous.find("<input type=\"hidden\" name=\"password\" value=\"\">"), std::string::npos);
    EXPECT_EQ(anonymous.find("bobpw"), std::string::npos);

    // The administrator may name a folder below the mailbox root, one in no user list too; the
    // account then only fills the links.
    temp_.Write("MAIL/lost+found/00000009.CNM", "Subject: lost\r\n\r\n");
    const std::string maildir = Build({"account=bob", "maildir=" + settings_.MailboxRoot + "lost+found"});
    EXPECT_NE(maildir.find("Message file: 00000009.CNM"), std::string::npos);
    EXPECT_NE(maildir.find("&account=bob&streammsg=1"), std::string::npos);
    // A folder elsewhere is refused, and nothing in it is listed or deleted.
    const auto outside = temp_.Write("elsewhere/00000009.CNM", "Subject: elsewhere\r\n\r\n");
    EXPECT_EQ(Build({"account=bob", "maildir=" + temp_.str() + "\\elsewhere", "delmsg=Delete",
                     "selected=00000009.CNM"}),
              "<h1>Access denied</h1>\r\n" + open + denied);
    EXPECT_TRUE(std::filesystem::exists(outside));
}

// What the cache kept is shown again only while the file, the mailbox of the links and the
// locale are what they were.
TEST_F(ReaderPage, AMessageShowsAsItIsNowWhateverThePagesBeforeShowed) {
    const auto path = temp_.path() / "MAIL" / "bob" / "00000001.CNM";
    temp_.Write("MAIL/bob/00000001.CNM", mail_testing::Stored("Subject: before\n\nold text\n"));
    EXPECT_NE(Build({"account=bob"}).find("Subject: before<BR>"), std::string::npos);

    // The same size and the same modification time: only the text tells them apart.
    const auto modified = std::filesystem::last_write_time(path);
    temp_.Write("MAIL/bob/00000001.CNM", mail_testing::Stored("Subject: behind\n\nnew text\n"));
    std::filesystem::last_write_time(path, modified);
    const std::string changed = Build({"account=bob"});
    EXPECT_NE(changed.find("Subject: behind<BR>"), std::string::npos);
    EXPECT_NE(changed.find("new text"), std::string::npos);
    EXPECT_EQ(changed.find("old text"), std::string::npos);

    // The administrator's folder named directly: the links follow the account given now.
    const std::string folder = "maildir=" + settings_.MailboxRoot + "bob";
    EXPECT_NE(Build({"account=bob", folder}).find("&account=bob&streampart="), std::string::npos);
    const std::string other = Build({"account=carol", folder});
    EXPECT_NE(other.find("&account=carol&streampart="), std::string::npos);
    EXPECT_EQ(other.find("&account=bob&"), std::string::npos);

    // Dates in another time zone.
    EXPECT_NE(Build({"account=bob"}).find("Date: 12/30/1899<BR>"), std::string::npos);
    temp_.Write("MAIL/bob/00000001.CNM",
                mail_testing::Stored("Date: Sun, 06 Nov 1994 08:49:37 GMT\n\nnew text\n"));
    EXPECT_NE(Build({"account=bob"}).find("Date: 11/6/1994 8:49:37 AM<BR>"), std::string::npos);
    locale_.local_zone_bias = 60;
    EXPECT_NE(Build({"account=bob"}).find("Date: 11/6/1994 9:49:37 AM<BR>"), std::string::npos);
}

TEST_F(ReaderPage, DeleteRemovesTheMarkedFilesOfTheMailboxOnly) {
    const auto names = WriteMessages(3);
    temp_.Write("MAIL/outside.CNM", "x");
    temp_.Write("MAIL/bob/ABCDEFGHIJKLMNOPQRST", "twenty characters");
    temp_.Write("MAIL/bob/ABCDEFGHIJKLMNOPQRSTUV", "twenty-two characters");
    const std::string page =
        Build({"account=bob", "delmsg=Delete", "selected=" + names[0], "selected= " + names[1],
               "Selected=" + names[2], "selected=..\\outside.CNM", "selected=../outside.CNM",
               "selected=ABCDEFGHIJKLMNOPQRSTUV"});
    const auto bob = temp_.path() / "MAIL" / "bob";
    EXPECT_FALSE(std::filesystem::exists(bob / names[0]));
    EXPECT_FALSE(std::filesystem::exists(bob / names[1]));
    EXPECT_TRUE(std::filesystem::exists(bob / names[2]));  // the name is case-sensitive
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "MAIL" / "outside.CNM"));
    EXPECT_FALSE(std::filesystem::exists(bob / "ABCDEFGHIJKLMNOPQRST"));  // cut to twenty characters
    EXPECT_TRUE(std::filesystem::exists(bob / "ABCDEFGHIJKLMNOPQRSTUV"));
    EXPECT_EQ(Count(page, "Message file: "), 1);  // the listing comes after the deletion

    // Without "delmsg" nothing is deleted.
    Build({"account=bob", "selected=" + names[2]});
    EXPECT_TRUE(std::filesystem::exists(bob / names[2]));
}

}  // namespace
