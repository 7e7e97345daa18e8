// The entries the pages write to the audit trail, and the two sections that show them.
#include <gtest/gtest.h>

#include <optional>

#include "audit/audit_trail.h"
#include "html_text.h"
#include "pages/audit_section.h"
#include "pages/dispatcher.h"
#include "pages/mailbox_page.h"
#include "pages/page_frame.h"
#include "pages/status_page.h"
#include "pages_fixture.h"

namespace {

using audit::AuditEntry;
using pages_testing::Text;

class AuditPages : public pages_testing::Installation {
protected:
    AuditPages() {
        PrepareAccounts("U;Admin;Postmaster\r\nU;bob;Bob\r\n");
        settings_.CorvaneDir = temp_.str() + "\\";
        temp_.Write("corvane.ini", "[Protocols]\r\n");
        context_.SetSettings(settings_);
        temp_.Write("MAIL/bob/00000001.CNM", "From: a@example.test\r\nSubject: one\r\n\r\nbody\r\n");
        temp_.Write("MAIL/bob/00000002.CNM", "From: a@example.test\r\nSubject: two\r\n\r\nbody\r\n");
        temp_.Write("MAIL/bob/00000003.CNM", "Subject: three\r\n\r\nbody\r\n");
        temp_.Write("MAIL/Admin/00000001.CNM", "Subject: own\r\n\r\nbody\r\n");
        clock_.SetDate(2026, 12, 29, 22, 50, 6, 60);
        // A running Corvane program with its core module, for the poll.
        windows_.Add("mdlg_core", windows_.Add("CVNFRAME", 0, 0, "Corvane"));
    }

    pages::PageRequest Request(std::string_view user) {
        pages::PageRequest request(context_, settings_, user);
        request.peer_address = "192.0.2.7";
        // As the forms send it; the routes that change only by their button take no other.
        request.method = "POST";
        request.audit_trail = &trail_;
        return request;
    }
    std::string Answer(const http::Params& params, std::string_view user) {
        const http::PageAnswer answer = pages::DispatchAction(Request(user), params, WebRoot());
        if (const auto* page = std::get_if<http::GeneratedPage>(&answer)) return page->html;
        return {};
    }
    std::vector<AuditEntry> Entries() const { return trail_.Newest(100); }

    audit::AuditTrail trail_{files_, clock_, temp_.str() + "/audit.log"};
};

TEST_F(AuditPages, EveryChangeAndEveryReadOfAnothersMailboxIsOneEntry) {
    struct Case {
        const char* name;
        http::Params params;
        const char* user;
        std::optional<AuditEntry> entry;  // none: nothing is recorded
        const char* before = nullptr;     // a file the case needs, below the installation
    };
    const auto entry = [](const char* user, const char* mailbox, const char* change) {
        return AuditEntry{"2026-12-29 22:50:06 +0100", "192.0.2.7", user, mailbox, change};
    };
    const Case cases[] = {
        {"autoreply until cancelled",
         {"action=mailbox", "service=autoreply", "save=Save", "active=on", "areply=Away"},
         "bob",
         entry("bob", "bob", "autoreply saved: on until cancelled")},
        {"dated autoreply by the administrator",
         {"action=mailbox", "account=bob", "service=autoreply", "save=Save", "active=on", "arStart=20270101",
          "arEnd=20270110", "areply=Away"},
         "Admin",
         entry("Admin", "bob", "autoreply saved: on from 2027-01-01 to 2027-01-10")},
        {"autoreply off",
         {"action=mailbox", "service=autoreply", "save=Save", "areply=x"},
         "bob",
         entry("bob", "bob", "autoreply saved: off")},
        {"a refused autoreply changes nothing",
         {"action=mailbox", "service=autoreply", "save=Save", "active=on", "arStart=2027", "arEnd=x"},
         "bob",
         std::nullopt},
        {"forwarding",
         {"action=mailbox", "service=forward", "save=Save", "fwd=a@example.test",
          "fwd=", "fwd=b@example.test", "deletemsg=on"},
         "bob",
         entry("bob", "bob", "forwarding saved: a@example.test, b@example.test (delete after forwarding)")},
        {"forwarding removed",
         {"action=mailbox", "service=forward", "save=Save", "fwd="},
         "bob",
         entry("bob", "bob", "forwarding removed")},
        {"a refused forwarding",
         {"action=mailbox", "service=forward", "save=Save", "fwd=nobody"},
         "bob",
         std::nullopt},
        {"a password, never its text",
         {"action=mailbox", "service=modpasswd", "save=Save", "accountpasswd=n3w-s3cret"},
         "bob",
         entry("bob", "bob", "password changed")},
        {"a lock removed",
         {"action=mailbox", "service=removelock", "remove=lock"},
         "bob",
         entry("bob", "bob", "IMAP lock removed"),
         "MAIL/bob/mailboxp.lck"},
        {"no lock to remove", {"action=mailbox", "service=removelock", "remove=lock"}, "bob", std::nullopt},
        {"the lock explained, not removed",
         {"action=mailbox", "service=removelock"},
         "bob",
         std::nullopt,
         "MAIL/bob/mailboxp.lck"},
        {"messages deleted",
         {"action=mailbox", "service=readmail", "delmsg=Delete", "selected=00000003.CNM",
          "selected=NONE.CNM"},
         "bob",
         entry("bob", "bob", "messages deleted: 00000003.CNM")},
        {"the owner reads", {"action=mailbox", "service=readmail"}, "bob", std::nullopt},
        {"the administrator reads",
         {"action=mailbox", "service=readmail", "account=bob"},
         "Admin",
         entry("Admin", "bob", "messages read: 1 to 2")},
        {"the administrator lists them",
         {"action=mailbox", "service=messages", "account=bob"},
         "Admin",
         entry("Admin", "bob", "message list read: 1 to 2")},
        {"the owner lists them", {"action=mailbox", "service=messages"}, "bob", std::nullopt},
        {"the administrator opens one",
         {"action=mailbox", "service=readmail", "account=bob", "msgid=00000002.CNM"},
         "Admin",
         entry("Admin", "bob", "message read: 00000002.CNM")},
        {"the administrator reads their own", {"action=readmail", "account=admin"}, "Admin", std::nullopt},
        // Through the folder named directly the read is the folder's mailbox's, whatever account
        // fills the links.
        {"the administrator reads a folder",
         {"action=readmail", "account=admin", "maildir=" + settings_.MailboxRoot + "bob"},
         "Admin",
         entry("Admin", "bob", "messages read: 1 to 2")},
        {"the administrator downloads from a folder",
         {"action=exec", "account=admin", "maildir=" + settings_.MailboxRoot + "bob", "msgid=00000001.CNM",
          "streammsg=1"},
         "Admin",
         entry("Admin", "bob", "message downloaded: 00000001.CNM")},
        {"the administrator reads their own folder",
         {"action=readmail", "account=bob", "maildir=" + settings_.MailboxRoot + "Admin"},
         "Admin",
         std::nullopt},
        {"the administrator downloads",
         {"action=exec", "account=bob", "msgid=00000001.CNM", "streammsg=1"},
         "Admin",
         entry("Admin", "bob", "message downloaded: 00000001.CNM")},
        {"the administrator views a part",
         {"action=exec", "account=bob", "msgid=00000001.CNM", "viewpart=0"},
         "Admin",
         entry("Admin", "bob", "part viewed: 00000001.CNM part 0")},
        {"the owner downloads", {"action=exec", "msgid=00000001.CNM", "streammsg=1"}, "bob", std::nullopt},
        {"a new user whose full name would start a line of its own",
         {"action=tools", "service=newuser", "accountname=carol", "fullname=Carol\r\nforged",
          "accountpasswd=pw"},
         "Admin",
         std::nullopt},
        {"a new user",
         {"action=tools", "service=newuser", "accountname=carol", "fullname=Carol Example",
          "accountpasswd=pw"},
         "Admin",
         entry("Admin", "carol", "user created: Carol Example")},
        {"a new alias",
         {"action=tools", "service=alias", "alias=info", "realaddress=bob"},
         "Admin",
         entry("Admin", "", "alias created: info for bob")},
        {"a poll", {"action=tools", "poll=core"}, "Admin", entry("Admin", "", "poll: core")},
        {"a poll of no module", {"action=tools", "poll=smtps"}, "Admin", std::nullopt},
        {"a server command",
         {"action=tools", "control=exit"},
         "Admin",
         entry("Admin", "", "server command: exit")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.before) temp_.Write(c.before, "");
        const std::size_t before = Entries().size();
        Answer(c.params, c.user);
        const auto entries = Entries();
        if (!c.entry) {
            EXPECT_EQ(entries.size(), before);
            continue;
        }
        ASSERT_EQ(entries.size(), before + 1);
        EXPECT_EQ(audit::AuditLine(entries.front()), audit::AuditLine(*c.entry));
    }
    EXPECT_EQ(testing_support::ReadWholeFile(trail_.Path()).find("s3cret"), std::string::npos);

    // A deletion through the folder named directly is the folder's mailbox's too, read after it.
    Answer({"action=readmail", "account=admin", "maildir=" + settings_.MailboxRoot + "bob", "delmsg=Delete",
            "selected=00000002.CNM"},
           "Admin");
    const auto entries = Entries();
    ASSERT_GE(entries.size(), 2u);
    EXPECT_EQ(audit::AuditLine(entries[1]),
              audit::AuditLine(entry("Admin", "bob", "messages deleted: 00000002.CNM")));
    EXPECT_EQ(audit::AuditLine(entries[0]), audit::AuditLine(entry("Admin", "bob", "messages read: 1 to 1")));
}

TEST_F(AuditPages, TheAdministratorSeesTheNewestEntriesEscaped) {
    trail_.Record({"192.0.2.1", "bob"}, "bob", "forwarding saved: <b>&\"x\"</b>");
    trail_.Record({"192.0.2.2", "Admin"}, "", "server command: exit");
    EXPECT_EQ(
        Text(pages::AuditSection(Request("Admin"), pages::AuditScope::kWholeServer)),
        "<TR><td align=\"left\"><H2>Audit trail (latest entries)</H2><table class=\"audit-trail\"><thead><tr>"
        "<th>Time</th><th>Address</th><th>User</th><th>Mailbox</th><th>Change</th></tr></thead><tbody>"
        "<tr><td>2026-12-29 22:50:06 +0100</td><td>192.0.2.2</td><td>Admin</td><td></td>"
        "<td>server command: exit</td></tr>"
        "<tr><td>2026-12-29 22:50:06 +0100</td><td>192.0.2.1</td><td>bob</td><td>bob</td>"
        "<td>forwarding saved: &lt;b&gt;&amp;&quot;x&quot;&lt;/b&gt;</td></tr>"
        "</tbody></table></TD></TR>");
    // The status page shows it after its default sections.
    const std::string status = Answer({}, "Admin");
    EXPECT_NE(status.find(Text(pages::SectionSeparator()) + "<TR><td align=\"left\"><H2>Audit trail"),
              std::string::npos);
    EXPECT_GT(status.find("Audit trail"), status.find("Disk capacity"));
}

TEST_F(AuditPages, AnOwnerSeesTheEntriesAboutTheirMailboxOnly) {
    const auto section = [this](std::string_view user) {
        return Text(pages::AuditSection(Request(user), pages::AuditScope::kOwnMailbox, user));
    };
    EXPECT_EQ(section("bob"),
              "<TR><td align=\"left\"><H2>Changes and reads of this mailbox (latest entries)</H2>"
              "<P>No entries.</P></TD></TR>");
    trail_.Record({"192.0.2.1", "Admin"}, "BOB", "messages read: 1 to 2");
    trail_.Record({"192.0.2.1", "Admin"}, "maximili", "password changed");
    trail_.Record({"192.0.2.1", "Admin"}, "", "server command: exit");
    EXPECT_EQ(
        section("bob"),
        "<TR><td align=\"left\"><H2>Changes and reads of this mailbox (latest entries)</H2>"
        "<table class=\"audit-trail\"><thead><tr><th>Time</th><th>Address</th><th>User</th><th>Change</th>"
        "</tr></thead><tbody><tr><td>2026-12-29 22:50:06 +0100</td><td>192.0.2.1</td><td>Admin</td>"
        "<td>messages read: 1 to 2</td></tr></tbody></table></TD></TR>");
    // On the owner's settings page, last (it leads back nowhere); not on the administrator's view of it.
    const std::string own = Answer({"action=mailbox"}, "bob");
    EXPECT_NE(own.find(section("bob") + "</TABLE>\r\n"), std::string::npos);
    EXPECT_EQ(Answer({"action=mailbox", "account=bob"}, "Admin").find("Changes and reads"),
              std::string::npos);
    // Without a trail neither page has the section.
    pages::PageRequest without(context_, settings_, "bob");
    http::Params params{"action=mailbox"};
    EXPECT_EQ(Text(pages::BuildMailboxPage(without, params)).find("Changes and reads"), std::string::npos);
}

}  // namespace
