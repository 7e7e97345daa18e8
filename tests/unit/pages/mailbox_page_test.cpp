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
        pages::PageRequest request(context_, settings_, user);
        request.method = "POST";  // as the forms send it
        return Answered(request, Concatenated({"action=mailbox"}, params));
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
        return "<TR><td align=\"left\"><nav class=\"mailbox-links\" aria-label=\"This mailbox\">"
               "<a href=\"/?action=mailbox&amp;account=bob\">Mailbox</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=messages\">Messages</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=readmail\">Read mail</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=autoreply\">Autoreply</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=forward\" "
               "aria-current=\"page\">Forwarding</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=modpasswd\">Password</a> | "
               "<a href=\"/?action=mailbox&amp;account=bob&amp;service=removelock\">IMAP lock</a>"
               "</nav></TD></TR>" +
               Text(SectionSeparator());
    }
    // The page's top, with its title; a form to type in asks before it is left unsaved.
    static std::string Top(std::string_view title, std::string_view counts, std::string_view results = "",
                           bool typing = false) {
        return "<h1>" + std::string(title) + "</h1>\r\n" + Text(pages::PageFrameOpen()) +
               Text(pages::InnerTableOpen()) + Text(SectionBoxOpen("100%")) +
               "<H2>Mailbox bob (Bob &lt;Example&gt;)</H2><form method=\"POST\"" +
               (typing ? " data-unsaved-warning" : "") +
               "><input type=\"hidden\" "
               "name=\"action\" value=\"mailbox\"><input type=\"hidden\" name=\"account\" value=\"bob\">" +
               std::string(counts) + std::string(results) + Text(SectionBoxClose(1));
    }
    // The owner's pages lead back to their mailbox page.
    static std::string Bottom(bool save_button,
                              const pages::BackLink& back = {"Back to your mailbox", "/?action=mailbox"}) {
        return Text(SectionSeparator()) +
               (save_button ? "<TR><td align=\"left\"><input type=\"submit\" name=\"save\" value=\"Save\"> "
                              "<input type=\"reset\" value=\"Reset\"></TD></TR>"
                            : "") +
               "</form>\r\n" + Text(SectionSeparator()) + Text(pages::BackRow(back)) + "</TABLE>\r\n" +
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
        Top("Autoreply", counts, "", true) + "<input type=\"hidden\" name=\"service\" value=\"autoreply\">" +
            Text(SectionSeparator()) + Text(SectionBoxOpen("100%")) +
            "<H2><label for=\"areply\">Reply text</label></H2><textarea rows=\"5\" cols=\"70\" id=\"areply\" "
            "name=\"areply\">Away &lt;/textarea&gt; &amp; &quot;back&quot;</textarea><BR>"
            // The files' 20240301 as the date field takes it.
            "<div class=\"date-fields\"><span class=\"date-field\"><label for=\"arStart\">Start date</label> "
            "<input type=\"date\" id=\"arStart\" name=\"arStart\" value=\"2024-03-01\" "
            "aria-describedby=\"autoreply-dates\"></span> <span class=\"date-field\"><label "
            "for=\"arEnd\">End "
            "date</label> <input type=\"date\" id=\"arEnd\" name=\"arEnd\" value=\"2024-03-15\" "
            "aria-describedby=\"autoreply-dates\"></span></div><p class=\"hint\" id=\"autoreply-dates\">Both "
            "dates or neither: without dates the reply is sent until it is switched off.</p><label "
            "class=\"choice\"><input type=\"checkbox\" name=\"active\" checked>Send this reply to every "
            "message "
            "that arrives</label>" +
            Text(SectionBoxClose(1)) + Text(SectionSeparator()) + Text(SectionBoxOpen("100%")) +
            "<label for=\"exceptions\"><STRONG>Addresses never to send autoreply to</STRONG> (one address "
            "per "
            "line)</label><BR><textarea rows=\"3\" cols=\"40\" id=\"exceptions\" "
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
        // As the date fields send them.
        {{"areply=~1 then ~N", "active=on", "arStart=2024-03-01", "arEnd=20240301"},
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
    constexpr const char* kStartField = "<label for=\"arStart\">Start date";
    constexpr const char* kEndField = "<label for=\"arEnd\">End date";
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        const char* beside;                 // the field the reason stands just before
        const char* shown_start = nullptr;  // as the field shows it again: a date as the field takes it
        const char* shown_end = nullptr;
    };
    const Case cases[] = {
        {"20240230", "20240301", "The start date is not a date of the calendar (write it as 2027-01-11).",
         kStartField, "20240230", "2024-03-01"},
        {"19000229", "", "The start date is not a date of the calendar (write it as 2027-01-11).",
         kStartField},
        {"2024030", "202403011", "The start date is not a date of the calendar (write it as 2027-01-11).",
         kStartField},
        {"20240301", "202403011", "The end date is not a date of the calendar (write it as 2027-01-11).",
         kEndField, "2024-03-01"},
        {"20240301", "2024-13-15", "The end date is not a date of the calendar (write it as 2027-01-11).",
         kEndField, "2024-03-01"},
        {"20240301", "2024/03/15", "The end date is not a date of the calendar (write it as 2027-01-11).",
         kEndField, "2024-03-01"},
        {"20240301", "", "Enter both a start date and an end date, or neither.", kEndField, "2024-03-01"},
        {"", "20240301", "Enter both a start date and an end date, or neither.", kStartField, "",
         "2024-03-01"},
        {"20240302", "20240301", "The end date is before the start date.", kEndField, "2024-03-02",
         "2024-03-01"},
        {"2024-03-02", "2024-03-01", "The end date is before the start date.", kEndField},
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
        EXPECT_NE(page.find(std::string("name=\"arStart\" value=\"") +
                            (c.shown_start ? c.shown_start : c.start) + "\""),
                  std::string::npos);
        EXPECT_NE(
            page.find(std::string("name=\"arEnd\" value=\"") + (c.shown_end ? c.shown_end : c.end) + "\""),
            std::string::npos);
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
         "name=\"arEnd\" value=\"2024-03-15\""},
        {{"service=autoreply", "areply=off"}, "name=\"areply\">off</textarea>"},
        {{"service=forward", "fwd= a@example.test ", "fwd="}, "name=\"fwd\" value=\"a@example.test\""},
        {{"service=forward", "fwd="}, "<p>Forwarding is off: no address is given.</p>"},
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
                  Text(SectionBoxOpen("100%")) + "<H2>Message forwarding</H2>" + field("a@example.test", 1) +
                  field("b@example.test", 2) + field("", 3) +
                  "<label class=\"choice\"><input type=\"checkbox\" name=\"deletemsg\" checked>Delete the "
                  "message after forwarding (keep no copy here)</label><BR>" +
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
    EXPECT_NE(
        Page({"service=forward"})
            .find(Text(SectionBoxOpen("100%")) +
                  "<H2>Message forwarding</H2><p>Forwarding is off: no "
                  "address is given.</p>" +
                  field("", 1) +
                  "<label class=\"choice\"><input type=\"checkbox\" name=\"deletemsg\">Delete the message "
                  "after forwarding (keep no copy here)</label><BR>"),
        std::string::npos);
}

TEST_F(MailboxPage, ThePasswordFormNeverShowsThePasswordAndItsSaveStandsAlone) {
    const std::string form = Page({"service=modpasswd"});
    EXPECT_EQ(form.find("bobpw"), std::string::npos);
    // The new password twice, the rules beside the first field.
    const auto fields = [](std::string_view first_reason, std::string_view second_reason) {
        return "<H2>Password</H2><div class=\"password-field\">" + std::string(first_reason) +
               "<label for=\"accountpasswd\">New password</label> <input type=\"password\" "
               "id=\"accountpasswd\" "
               "size=\"48\" maxlength=\"48\" name=\"accountpasswd\" value=\"\" autocomplete=\"new-password\" "
               "aria-describedby=\"password-rules\"> <span class=\"hint\" id=\"password-rules\">1 to 48 "
               "characters; letters, digits, blanks and punctuation.</span></div><div "
               "class=\"password-field\">" +
               std::string(second_reason) +
               "<label for=\"accountpasswd2\">New password again</label> <input type=\"password\" "
               "id=\"accountpasswd2\" size=\"48\" maxlength=\"48\" name=\"accountpasswd2\" value=\"\" "
               "autocomplete=\"new-password\"></div>";
    };
    EXPECT_NE(form.find(fields("", "") +
                        "<p class=\"hint\">Once it is saved, your browser asks you to log in with it.</p>"),
              std::string::npos)
        << form;
    // The administrator is not asked to log in again.
    EXPECT_EQ(Page({"service=modpasswd", "account=bob"}, "admin").find("log in with it"), std::string::npos);

    // A refusal shows the form again, empty, with the reason beside the field; the rest stand alone.
    const pages::BackLink to_list = {"Back to the mailbox list", "/?action=users"};
    const std::string form_end = Text(SectionBoxClose(1)) + Bottom(true, to_list);
    const std::string refused = "<font color=\"red\">Unable to save: ";
    struct Case {
        std::string mailbox;
        std::string password;
        std::string result;
        std::string again = {};  // the second field; none: not sent, as a script may leave it
    };
    const Case cases[] = {
        {"bob", std::string(49, 'p'),
         "bytes<BR>" + Text(SectionBoxClose(1)) +
             "<input type=\"hidden\" name=\"service\" value=\"modpasswd\">" + Text(SectionSeparator()) +
             Text(SectionBoxOpen("100%")) +
             fields(refused + "Password must not exceed 48 characters in length.</font><BR>", "") + form_end},
        {"bob", "   ", fields(refused + "Password must not be blank.</font><BR>", "") + form_end},
        {"bob", "newpw",
         fields("", refused + "The two passwords are not the same: type the new one twice.</font><BR>") +
             form_end,
         "newpW"},
        {"admin", "new",
         "bytes<BR><font color=\"red\">Unable to save: Not allowed to change Postmaster "
         "password.</font><BR>" +
             Text(SectionBoxClose(1))},
        {"bob", " " + std::string(48, 'p') + " ",
         "bytes<BR><H3>Password has been changed.</H3>" + Text(SectionBoxClose(1)) + Bottom(false, to_list),
         std::string(48, 'p')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mailbox + ":" + c.password);
        http::Params params = {"service=modpasswd", "save=Save", "account=" + c.mailbox,
                               "accountpasswd=" + c.password};
        if (!c.again.empty()) params.Add("accountpasswd2", c.again);
        const std::string page = Page(params, "admin");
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
    EXPECT_NE(anonymous.find("<h1>Mailbox bob</h1>"), std::string::npos);
    EXPECT_EQ(anonymous.find("mailbox-links"), std::string::npos);
    // A name is percent-encoded in the links and escaped in the text (in what Windows allows in a
    // folder name).
    temp_.Write("MAIL/o'b&c d/PASSWD.CV", "POP3_access: x\r\n");
    const std::string hostile = Page({"account=o'b&c d"}, "admin");
    EXPECT_NE(hostile.find("<a href=\"/?action=mailbox&amp;account=o%27b%26c%20d&amp;service=messages\">"),
              std::string::npos);
    EXPECT_NE(hostile.find("<H2>Mailbox o&#39;b&amp;c d"), std::string::npos);
}

TEST_F(MailboxPage, TheLockIsExplainedAndRemovedOnlyByItsButton) {
    Put({{"mailboxp.lck", "lock"}});
    const std::string counts = "Messages in inbox: 0<BR>Mailbox size: 24 bytes<BR>";
    const std::string explained = "<input type=\"hidden\" name=\"service\" value=\"removelock\">" +
                                  Text(SectionSeparator()) + Text(SectionBoxOpen("100%")) +
                                  "<H2>IMAP lock</H2><p>While a mail program reads this mailbox over IMAP";
    // Opening the page, as the menu link does, explains the lock and offers its button.
    const std::string page = Page({"service=removelock"});
    EXPECT_NE(page.find(Top("IMAP lock", counts) + explained), std::string::npos) << page;
    EXPECT_NE(
        page.find("<button type=\"submit\" name=\"remove\" value=\"lock\" data-confirm=\"Remove the IMAP "
                  "lock of bob? Do so only when no mail program has the mailbox open.\">"),
        std::string::npos)
        << page;
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "MAIL" / "bob" / "mailboxp.lck"));

    // The button removes it, and the page says so.
    const std::string removed = Page({"service=removelock", "remove=lock"});
    EXPECT_NE(removed.find(Top("IMAP lock", counts, "<P><B>IMAP lock removed.</B>") + explained),
              std::string::npos)
        << removed;
    EXPECT_EQ(removed.find("name=\"remove\""), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "bob" / "mailboxp.lck"));
    EXPECT_NE(Page({"service=removelock"}).find("<P><STRONG>No IMAP lock present.</STRONG>"),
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
