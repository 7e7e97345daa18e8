#include "pages/mailbox_page.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <filesystem>
#include <functional>
#include <map>

#include "pages/html.h"
#include "pages/page_frame.h"
#include "pages_fixture.h"
#include "text/text.h"

namespace {

using pages_testing::Text;

using Files = std::map<std::string, std::string>;
using pages::SectionBoxClose;
using pages::SectionBoxOpen;
using pages::SectionSeparator;
using testing_support::ReadWholeFile;

constexpr const char* kSettingsFiles[] = {"AREPLY.CFG", "AR.TXT",  "AREPLY.CV",   "AREPLY",
                                          "AREPLY.KFS", "FORWARD", "mailboxp.lck"};

class MailboxPage : public pages_testing::Installation {
protected:
    MailboxPage() { temp_.Write("MAIL/CMAIL.USR", "U;Admin;Postmaster\r\nU;bob;Bob <Example>\r\n"); }

    // The page as the dispatcher answers it, its save made first.
    std::string Page(const http::Params& params, std::string_view user = "bob") {
        return Answered({context_, settings_, user}, Concatenated({"action=mailbox"}, params));
    }
    void Put(const Files& files) {
        for (const auto& [name, contents] : files)
            temp_.Write("MAIL/bob/" + name, contents);
    }
    // The settings files of bob's mailbox that exist, with their contents.
    Files SettingsFiles() const {
        Files files;
        for (const char* name : kSettingsFiles) {
            const auto path = temp_.path() / "MAIL" / "bob" / name;
            if (std::filesystem::is_regular_file(path)) files[name] = ReadWholeFile(path);
        }
        return files;
    }

    // The links to bob's pages, as the administrator sees them.
    static std::string BobLinks() {
        return "<TR><td align=\"left\"><p class=\"mailbox-links\">"
               "<a href=\"/?action=mailbox&amp;account=bob\">Mailbox</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=messages\">Messages</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=readmail\">Read mail</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=autoreply\">Autoreply</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=forward\">Forwarding</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=modpasswd\">Password</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=removelock\">Remove IMAP lock</a>"
               "</p></TD></TR>" +
               Text(SectionSeparator());
    }
    static std::string Top(std::string_view counts, std::string_view results = "") {
        return Text(pages::PageFrameOpen()) + Text(pages::InnerTableOpen()) + Text(SectionBoxOpen("100%")) +
               "<H2>Mailbox: bob (Bob &lt;Example&gt;)</H2><form method=\"POST\"><input type=\"hidden\" "
               "name=\"action\" value=\"mailbox\"><input type=\"hidden\" name=\"account\" value=\"bob\">" +
               std::string(counts) + std::string(results) + Text(SectionBoxClose(1));
    }
    static std::string Bottom(bool save_button) {
        return Text(SectionSeparator()) +
               (save_button ? "<TR><td align=\"left\"><input type=\"submit\" name=\"save\" value=\"Save\"> "
                              "<input type=\"reset\" value=\"Reset\"></TD></TR>"
                            : "") +
               "</form>\r\n" + Text(SectionSeparator()) +
               Text(pages::BackRow(pages::BackRowForm::kMailboxPage)) + "</TABLE>\r\n" +
               Text(pages::PageFrameClose());
    }
    static constexpr const char* kEmptyCounts = "Messages in inbox: 0<BR>Mailbox size: 20 bytes<BR>";
};

TEST_F(MailboxPage, TheAutoreplyFormIsBuiltInOrderFromTheFiles) {
    Put({{"AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n"},
         {"AR.TXT", "Away </textarea> & \"back\""},
         {"AREPLY.KFS", "list@example.test\r\n"}});
    const std::string counts = "Messages in inbox: 0<BR>Mailbox size: 107 bytes<BR>";
    EXPECT_EQ(
        Page({"service=autoreply"}),
        Top(counts) + "<input type=\"hidden\" name=\"service\" value=\"autoreply\">" +
            Text(SectionSeparator()) + Text(SectionBoxOpen("100%")) +
            "<H2><label for=\"areply\">Autoreply:</label></H2><textarea rows=\"5\" cols=\"70\" id=\"areply\" "
            "name=\"areply\">Away &lt;/textarea&gt; &amp; &quot;back&quot;</textarea><BR>"
            "<label>Start date (YYYYMMDD): <input type=\"text\" size=\"8\" name=\"arStart\" "
            "value=\"20240301\"></label>&nbsp;&nbsp;&nbsp;"
            "<label>End date (YYYYMMDD): <input type=\"text\" size=\"8\" name=\"arEnd\" "
            "value=\"20240315\"></label>&nbsp;&nbsp;&nbsp;(optional; no dates = until cancelled)<BR>"
            "<label>Active: <input type=\"checkbox\" name=\"active\" "
            "checked></label>&nbsp;&nbsp;&nbsp;(check "
            "to activate the service)" +
            Text(SectionBoxClose(1)) + Text(SectionSeparator()) + Text(SectionBoxOpen("100%")) +
            "<label for=\"exceptions\"><STRONG>Addresses never to send autoreply to</STRONG> (one address "
            "per "
            "line):</label><BR><textarea rows=\"3\" cols=\"40\" id=\"exceptions\" "
            "name=\"exceptions\">list@example.test\r\n</textarea><BR>" +
            Text(SectionBoxClose(1)) + Bottom(true));
    EXPECT_EQ(session_.Lines(), (std::vector<std::string>{"Getting mailbox info for bob"}));
}

TEST_F(MailboxPage, WhichReplyTextTheFormShows) {
    struct Case {
        Files files;
        const char* text;
        bool active;
    };
    const Case cases[] = {
        {{{"AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT"},
          {"AR.TXT", "dated"},
          {"AREPLY.CV", "cv"}},
         "dated",
         true},
        {{{"AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT"}, {"AREPLY.CV", "cv"}}, "", false},
        {{{"AREPLY.CV", "until cancelled"}, {"AREPLY", "kept"}}, "until cancelled", true},
        {{{"AREPLY", "kept"}}, "kept", false},
        {{}, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        for (const char* name : kSettingsFiles)
            std::filesystem::remove(temp_.path() / "MAIL" / "bob" / name);
        Put(c.files);
        const std::string page = Page({"service=autoreply"});
        EXPECT_NE(page.find("name=\"areply\">" + std::string(c.text) + "</textarea>"), std::string::npos);
        EXPECT_EQ(page.find("name=\"active\" checked>") != std::string::npos, c.active);
    }
}

TEST_F(MailboxPage, AutoreplySavesWriteTheFilesOfTheirKind) {
    const Files before = {{"AREPLY.CFG", "4, 20230101, 20230102, 0000, 2400, AR.TXT\r\n"},
                          {"AR.TXT", "old dated"},
                          {"AREPLY.CV", "old"},
                          {"AREPLY", "kept"}};
    struct Case {
        http::Params params;
        Files after;
    };
    const Case cases[] = {
        // Switched off: the text is kept in AREPLY, the active files go.
        {{"areply=off for now", "arStart=20240301", "arEnd=bad"}, {{"AREPLY", "off for now"}}},
        // Until cancelled.
        {{"areply=until cancelled", "active=on", "exceptions=a@x\r\nb@x"},
         {{"AR.TXT", "old dated"},
          {"AREPLY.CV", "until cancelled"},
          {"AREPLY", "kept"},
          {"AREPLY.KFS", "a@x\r\nb@x"}}},
        // Dated, with a token after the first "~" and dates trimmed.
        {{"areply=Back ~D", "active=on", "arStart= 20240229 ", "arEnd=20240315"},
         {{"AREPLY.CFG", "4, 20240229, 20240315, 0000, 2400, AR.TXT, 1\r\n"},
          {"AR.TXT", "Back ~D"},
          {"AREPLY.CV", "old"},
          {"AREPLY", "kept"}}},
        {{"areply=~1 then ~N", "active=on", "arStart=20240301", "arEnd=20240301"},
         {{"AREPLY.CFG", "4, 20240301, 20240301, 0000, 2400, AR.TXT\r\n"},
          {"AR.TXT", "~1 then ~N"},
          {"AREPLY.CV", "old"},
          {"AREPLY", "kept"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front().Line());
        for (const char* name : kSettingsFiles)
            std::filesystem::remove(temp_.path() / "MAIL" / "bob" / name);
        Put(before);
        const std::string page = Page(Concatenated({"service=autoreply", "save=Save"}, c.params));
        EXPECT_EQ(page.find("Unable to save"), std::string::npos);
        EXPECT_EQ(SettingsFiles(), c.after);
    }
}

TEST_F(MailboxPage, AutoreplyChecksRefuseInOrderBesideTheirFieldAndKeepWhatWasTyped) {
    const Files before = {{"AREPLY", "kept"}, {"AREPLY.KFS", "x@y"}};
    constexpr const char* kStartField = "<label>Start date";
    constexpr const char* kEndField = "<label>End date";
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        const char* beside;  // the field the reason stands just before
    };
    const Case cases[] = {
        {"20240230", "20240301", "Start date incorrect!", kStartField},
        {"19000229", "", "Start date incorrect!", kStartField},
        {"2024030", "202403011", "Start date incorrect!", kStartField},
        {"20240301", "202403011", "End date incorrect!", kEndField},
        {"20240301", "2024-03-15", "End date incorrect!", kEndField},
        {"20240301", "", "Both start date and end date must be entered!", kEndField},
        {"", "20240301", "Both start date and end date must be entered!", kStartField},
        {"20240302", "20240301", "The end date was before the start date!", kEndField},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " " + c.end);
        Put(before);
        const std::string page =
            Page({"service=autoreply", "save=Save", "active=on", "areply=new <text>", "exceptions=a@b\r\nc@d",
                  std::string("arStart=") + c.start, std::string("arEnd=") + c.end});
        EXPECT_NE(page.find(std::string("<font color=\"red\">Unable to save: ") + c.message + "</font><BR>" +
                            c.beside),
                  std::string::npos)
            << page;
        EXPECT_NE(page.find("bytes<BR>" + Text(SectionBoxClose(1))), std::string::npos) << "nothing above";
        EXPECT_NE(page.find("name=\"areply\">new &lt;text&gt;</textarea>"), std::string::npos);
        EXPECT_NE(page.find(std::string("name=\"arStart\" value=\"") + c.start + "\""), std::string::npos);
        EXPECT_NE(page.find(std::string("name=\"arEnd\" value=\"") + c.end + "\""), std::string::npos);
        EXPECT_NE(page.find("name=\"active\" checked>"), std::string::npos);
        EXPECT_NE(page.find("name=\"exceptions\">a@b\r\nc@d</textarea>"), std::string::npos);
        EXPECT_EQ(page.find("Saved."), std::string::npos);
        EXPECT_EQ(SettingsFiles(), before);
    }
}

TEST_F(MailboxPage, ASaveSaysSoAboveTheFormReadBackFromTheFiles) {
    const std::string saved = "bytes<BR><P><STRONG>Saved.</STRONG></P>" + Text(SectionBoxClose(1));
    struct Case {
        http::Params params;
        const char* read_back;
    };
    const Case cases[] = {
        {{"service=autoreply", "areply= away ", "active=on", "arStart=20240301", "arEnd= 20240315"},
         "name=\"arEnd\" value=\"20240315\""},
        {{"service=autoreply", "areply=off"}, "name=\"areply\">off</textarea>"},
        {{"service=forward", "fwd= a@example.test ", "fwd="}, "name=\"fwd\" value=\"a@example.test\""},
        {{"service=forward", "fwd="}, "<label>Delete message after forwarding"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params[1].Line());
        const std::string page = Page(Concatenated(c.params, {"save=Save"}));
        EXPECT_NE(page.find(saved), std::string::npos) << page;
        EXPECT_NE(page.find(c.read_back), std::string::npos) << page;
    }
}

TEST_F(MailboxPage, ForwardingAddressesThatAreNotAddressesAreRefusedBesideTheirField) {
    const Files before = {{"FORWARD", "Forward-To : old@example.test\r\nDeliver-Also : Y\r\n"}};
    const std::string kept = "name=\"fwd\" value=\"good@example.test\"><span class=\"sr-only\"> (address 1)";
    for (const std::string bad : {"nobody", "@example.test", "two@at@example.test", "a b@example.test", "a@",
                                  "a@.example.test", "a@example..test", "a@example.test.", "<a@example.test>",
                                  "a@example.test, b@example.test", "b@example.test\r\nForward-To : c@x"}) {
        SCOPED_TRACE(bad);
        Put(before);
        const std::string page =
            Page({"service=forward", "save=Save", "fwd=good@example.test", "fwd=" + bad, "deletemsg=on"});
        // A line break is refused before the address is looked at.
        const bool line_break = bad.find('\n') != std::string::npos;
        pages::Html reason;
        reason << "<font color=\"red\">Unable to save: ";
        if (line_break) {
            reason << "A forwarding address holds a control character, which Corvane's files cannot store.";
        } else {
            reason << std::string(text::TrimView(bad)) << " is not an e-mail address (name@domain).";
        }
        reason << "</font><BR><label>Forward to: <input type=\"text\" size=\"40\" name=\"fwd\" value=\"";
        EXPECT_NE(page.find(reason.str()), std::string::npos) << page;
        EXPECT_NE(page.find(kept), std::string::npos);
        EXPECT_NE(page.find("(address 2)"), std::string::npos);
        EXPECT_EQ(page.find("(address 3)"), std::string::npos) << "the fields as they were sent";
        EXPECT_NE(page.find("name=\"deletemsg\" checked>"), std::string::npos);
        EXPECT_EQ(SettingsFiles(), before);
    }
}

TEST_F(MailboxPage, BadReplyInputIsStoredExactlyAndAFailedWriteSaysSo) {
    // A megabyte of reply text with NULs and tokens goes to the file byte for byte.
    std::string reply;
    for (int i = 0; reply.size() < 1048576; ++i)
        reply += std::string("line ~N\0~", 9) + std::to_string(i) + "\r\n";
    Page({"service=autoreply", "save=Save", "active=on", "areply=" + reply});
    EXPECT_EQ(SettingsFiles().at("AREPLY.CV"), reply);

    // A file that cannot be replaced keeps its place and the page tells.
    temp_.MakeFolder("MAIL/bob/AREPLY");
    const std::string page = Page({"service=autoreply", "save=Save", "areply=off"});
    EXPECT_NE(
        page.find("<font color=\"red\">Unable to save: The mailbox files cannot be written.</font><BR>"),
        std::string::npos);
    EXPECT_TRUE(std::filesystem::is_directory(temp_.path() / "MAIL" / "bob" / "AREPLY"));
}

TEST_F(MailboxPage, ForwardingIsWrittenAndReadBack) {
    Page({"service=forward", "save=Save", "fwd= a@example.test ", "fwd=", "fwd=b@example.test",
          "FWD=ignored@x", "deletemsg=on"});
    EXPECT_EQ(SettingsFiles().at("FORWARD"),
              "Forward-To : a@example.test\r\nForward-To : b@example.test\r\nDeliver-Also : N\r\n");
    // Alike but for the number that tells them apart.
    const auto field = [](std::string_view value, int number) {
        return "<label>Forward to: <input type=\"text\" size=\"40\" name=\"fwd\" value=\"" +
               std::string(value) + "\"><span class=\"sr-only\"> (address " + std::to_string(number) +
               ")</span></label><BR>";
    };
    const std::string form = Page({"service=forward"});
    EXPECT_NE(
        form.find("<input type=\"hidden\" name=\"service\" value=\"forward\">" + Text(SectionSeparator()) +
                  Text(SectionBoxOpen("100%")) + "<H2>Message forwarding:</H2>" + field("a@example.test", 1) +
                  field("b@example.test", 2) + field("", 3) +
                  "<label>Delete message after forwarding: <input type=\"checkbox\" name=\"deletemsg\" "
                  "checked></label><BR>" +
                  Text(SectionBoxClose(1))),
        std::string::npos)
        << form;

    // Hundreds of fields give as many lines; only empty fields switch forwarding off.
    http::Params many = {"service=forward", "save=Save"};
    for (int i = 0; i < 500; ++i)
        many.Add("fwd", "user" + std::to_string(i) + "@example.test");
    Page(many);
    EXPECT_EQ(SettingsFiles().at("FORWARD").substr(0, 33), "Forward-To : user0@example.test\r\n");
    EXPECT_TRUE(SettingsFiles().at("FORWARD").ends_with("user499@example.test\r\nDeliver-Also : Y\r\n"));
    Page({"service=forward", "save=Save", "fwd=", "fwd=  ", "deletemsg=on"});
    EXPECT_EQ(SettingsFiles().count("FORWARD"), 0u);
    EXPECT_NE(Page({"service=forward"})
                  .find(Text(SectionBoxOpen("100%")) + field("", 1) +
                        "<label>Delete message after forwarding: <input type=\"checkbox\" "
                        "name=\"deletemsg\"></label><BR>"),
              std::string::npos);
}

TEST_F(MailboxPage, ThePasswordFormNeverShowsThePasswordAndItsSaveStandsAlone) {
    const std::string form = Page({"service=modpasswd"});
    EXPECT_EQ(form.find("bobpw"), std::string::npos);
    EXPECT_NE(
        form.find(
            "<H2>Password:</H2><label>Account password: <input type=\"password\" size=\"48\" "
            "name=\"accountpasswd\" value=\"\" autocomplete=\"new-password\"></label><BR><I>(You will be "
            "prompted again for the new password after clicking Save.)</I>"),
        std::string::npos);
    // The administrator is not prompted again.
    EXPECT_EQ(Page({"service=modpasswd", "account=bob"}, "admin").find("<I>(You will"), std::string::npos);

    // A refusal shows the form again, empty, with the reason beside the field; the rest stand alone.
    const std::string form_again =
        "<label>Account password: <input type=\"password\" size=\"48\" "
        "name=\"accountpasswd\" value=\"\" autocomplete=\"new-password\"></label><BR>" +
        Text(SectionBoxClose(1)) + Bottom(true);
    struct Case {
        std::string mailbox;
        std::string password;
        std::string result;
    };
    const Case cases[] = {
        {"bob", std::string(49, 'p'),
         "bytes<BR>" + Text(SectionBoxClose(1)) +
             "<input type=\"hidden\" name=\"service\" value=\"modpasswd\">" + Text(SectionSeparator()) +
             Text(SectionBoxOpen("100%")) +
             "<H2>Password:</H2><font color=\"red\">Unable to save: Password must not exceed 48 characters "
             "in "
             "length.</font><BR>" +
             form_again},
        {"bob", "   ",
         "<H2>Password:</H2><font color=\"red\">Unable to save: Password must not be blank.</font><BR>" +
             form_again},
        {"admin", "new",
         "bytes<BR><font color=\"red\">Unable to save: Not allowed to change Postmaster "
         "password.</font><BR>" +
             Text(SectionBoxClose(1))},
        {"bob", " " + std::string(48, 'p') + " ",
         "bytes<BR><H3>Password has been changed.</H3>" + Text(SectionBoxClose(1)) + Bottom(false)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mailbox + ":" + c.password);
        const std::string page =
            Page({"service=modpasswd", "save=Save", "account=" + c.mailbox, "accountpasswd=" + c.password},
                 "admin");
        EXPECT_NE(page.find(c.result), std::string::npos) << page;
        if (c.password.find('p') != std::string::npos) {
            EXPECT_EQ(page.find("ppp"), std::string::npos) << "a typed password is never sent back";
        }
    }
    EXPECT_EQ(ReadWholeFile(temp_.path() / "MAIL" / "bob" / "PASSWD.CV"),
              "POP3_ACCESS: " + std::string(48, 'p') + "\r\n");
    EXPECT_EQ(ReadWholeFile(temp_.path() / "MAIL" / "Admin" / "PASSWD.CV"), "POP3_access: master\r\n");
}

TEST_F(MailboxPage, ThePostmastersOwnPasswordFormIsNotOffered) {
    const std::string page = Page({"service=modpasswd", "account=Admin"}, "admin");
    EXPECT_NE(page.find("<P>The postmaster's password is not changed here.</P>"), std::string::npos);
    EXPECT_EQ(page.find("name=\"accountpasswd\""), std::string::npos);
    EXPECT_EQ(page.find("name=\"save\""), std::string::npos);
    EXPECT_EQ(page.find("service=modpasswd\""), std::string::npos) << "no link to the password form";
    EXPECT_NE(page.find("service=autoreply\">Autoreply</a>"), std::string::npos);
}

TEST_F(MailboxPage, TheLinksToTheSiblingPagesAreTheAdministrators) {
    EXPECT_NE(Page({"account=bob", "service=forward"}, "admin").find(BobLinks()), std::string::npos);
    // The owner's menu has them already.
    EXPECT_EQ(Page({"service=forward"}, "bob").find("mailbox-links"), std::string::npos);
    // Without a login the pages want the mailbox password, which no link carries.
    const std::string anonymous = Page({"account=bob", "password=bobpw"}, "");
    EXPECT_NE(anonymous.find("<H2>Mailbox: bob"), std::string::npos);
    EXPECT_EQ(anonymous.find("mailbox-links"), std::string::npos);
    // A name is percent-encoded in the links and escaped in the text (in what Windows allows in a
    // folder name).
    temp_.Write("MAIL/o'b&c d/PASSWD.CV", "POP3_access: x\r\n");
    const std::string hostile = Page({"account=o'b&c d"}, "admin");
    EXPECT_NE(hostile.find("<a href=\"/?action=mailbox&amp;account=o%27b%26c%20d&amp;service=messages\">"),
              std::string::npos);
    EXPECT_NE(hostile.find("<H2>Mailbox: o&#39;b&amp;c d ("), std::string::npos);
}

TEST_F(MailboxPage, TheLockRemovalSaysWhatItFound) {
    Put({{"mailboxp.lck", "lock"}});
    EXPECT_EQ(Page({"service=removelock"}),
              Top("Messages in inbox: 0<BR>Mailbox size: 24 bytes<BR>", "<P><B>IMAP lock removed.</B>") +
                  Bottom(false));
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "bob" / "mailboxp.lck"));
    EXPECT_NE(Page({"service=removelock"})
                  .find(kEmptyCounts + std::string("<P><STRONG>No IMAP lock present.</STRONG>")),
              std::string::npos);
}

TEST_F(MailboxPage, TheSizeIsInBytesBelowAMegabyteAndMessagesAreTheCnmFiles) {
    struct Case {
        std::size_t extra_bytes;
        const char* size;
    };
    const Case cases[] = {
        {1048575 - 20, "1048575 bytes<BR>"}, {1048576 - 20, "1 MB<BR>"}, {3 * 1048576, "3 MB<BR>"}};
    Put({{"00000001.CNM", ""}, {"00000002.cnm", ""}, {"00000003.CNM", ""}});
    temp_.MakeFolder("MAIL/bob/SUB.CNM");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        Put({{"00000001.CNM", std::string(c.extra_bytes, 'x')}});
        EXPECT_NE(Page({}).find("Messages in inbox: 2<BR>Mailbox size: " + std::string(c.size)),
                  std::string::npos);
    }
}

}  // namespace
