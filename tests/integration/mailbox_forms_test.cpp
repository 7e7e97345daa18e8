// The mailbox settings and the account and alias forms against the server binary, with the
// stand-in reading back what the server wrote as Corvane does.
#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <random>
#include <regex>

#include "with_standin.h"

namespace {

using integration_testing::WithStandin;
using testing_support::ReadWholeFile;
using testing_support::ServerProcess;

class MailboxForms : public WithStandin {
protected:
    std::string SameSite() const {
        return "Host: 127.0.0.1:" + std::to_string(port_) +
               "\r\nOrigin: http://127.0.0.1:" + std::to_string(port_) + "\r\n";
    }
    std::string Alice(std::string_view query) { return Post(query, "alice", SameSite()).body; }
    std::string Mail(std::string_view relative) const { return ReadWholeFile(corvane_ / "MAIL" / relative); }
};

TEST_F(MailboxForms, SavesAreWhatCorvaneReadsBack) {
    StartStandin();
    StartServer();
    Alice(
        "action=mailbox&service=forward&save=Save&fwd=one%40example.test&fwd=&fwd=+two%40example.test+"
        "&deletemsg=on");
    Alice(
        "action=mailbox&service=autoreply&save=Save&active=on&arStart=20270101&arEnd=20270131"
        "&areply=Away+until+~D.%0D%0ABack+soon.&exceptions=list%40example.test");
    EXPECT_EQ(CorvaneSees("--show-mailbox alice"),
              "forward: one@example.test\n"
              "forward: two@example.test\n"
              "deliver-also: N\n"
              "autoreply: dated 20270101 20270131 tokens\n"
              "reply-text: Away until ~D.\\r\\nBack soon.\n"
              "never-reply: list@example.test\n"
              "imap-lock: no\n");
    // The form shows what was saved.
    const std::string form = Alice("action=mailbox&service=autoreply");
    EXPECT_NE(form.find("name=\"areply\">Away until ~D.\r\nBack soon.</textarea>"), std::string::npos);
    // As the date field takes it; Corvane's file keeps its own form, above.
    EXPECT_NE(form.find("name=\"arEnd\" value=\"2027-01-31\""), std::string::npos);

    // Switched off, the text is kept; bob's lock goes at the administrator's request.
    Alice("action=mailbox&service=autoreply&save=Save&areply=Kept.");
    EXPECT_NE(CorvaneSees("--show-mailbox alice").find("autoreply: off\nreply-text: Kept.\n"),
              std::string::npos);
    EXPECT_NE(Post("action=mailbox&account=bob&service=removelock&remove=lock", "Admin", SameSite())
                  .body.find("<P><B>IMAP lock removed.</B>"),
              std::string::npos);
    EXPECT_NE(CorvaneSees("--show-mailbox bob").find("imap-lock: no"), std::string::npos);

    // With the pipe up, a new alias and a new user go through Corvane's commands.
    EXPECT_NE(Page("action=tools&service=alias&alias=help&realaddress=alice%40demo.corvane.test")
                  .find("Alias help created<BR>"),
              std::string::npos);
    EXPECT_NE(CorvaneSees("--show-aliases").find("help=alice@demo.corvane.test\n"), std::string::npos);
    EXPECT_NE(
        Page("action=tools&service=newuser&accountname=carol&fullname=Carol+Example&accountpasswd=c4rol")
            .find("<H3>New user <U>carol</U> created.</H3><BR>"),
        std::string::npos);
    EXPECT_NE(Mail("CMAIL.USR").find("U;carol;Carol Example\r\n"), std::string::npos);
    EXPECT_NE(Mail("carol/PASSWD.CV").find("POP3_access: c4rol\r\n"), std::string::npos);
}

TEST_F(MailboxForms, WithCorvaneDownTheServerWritesTheAliasFileAndTheUserList) {
    const std::string demo_aliases = ReadWholeFile(corvane_ / "ALIAS.DAT");
    StartServer(false);
    EXPECT_NE(Page("action=tools&service=alias&alias=Help&realaddress=alice%40demo.corvane.test")
                  .find("<H3>New alias <U>Help</U> created.</H3><BR>"),
              std::string::npos);
    EXPECT_EQ(CorvaneSees("--show-aliases"),
              "Help=alice@demo.corvane.test\ninfo=alice@demo.corvane.test\nsales=bob@demo.corvane.test\n"
              "webmaster=Admin@demo.corvane.test\n");
    EXPECT_EQ(ReadWholeFile(corvane_ / "alias.bak"), demo_aliases);
    EXPECT_NE(Page("action=tools&service=alias&alias=INFO&realaddress=bob")
                  .find("<font color=\"red\">Unable to save: An alias named INFO already exists.</font><BR>"),
              std::string::npos);

    EXPECT_NE(Page("action=tools&service=newuser&accountname=carol&fullname=Carol&accountpasswd=c4rol")
                  .find("<H3>New user <U>carol</U> created.</H3><BR>"),
              std::string::npos);
    EXPECT_NE(Mail("CMAIL.USR").find("U;carol;Carol\r\n"), std::string::npos);
    EXPECT_NE(ReadWholeFile(corvane_ / "QUEUE" / "reload.101").find("PASSWORD maiserpw\r\nRELOAD USERS"),
              std::string::npos);
}

TEST_F(MailboxForms, RefusedSavesWriteNothing) {
    StartServer(false);
    const std::string before = CorvaneSees("--show-mailbox alice");
    struct Case {
        std::string query;
        std::string message;
    };
    const Case cases[] = {
        {"service=autoreply&save=Save&active=on&arStart=20270230&arEnd=20270301&areply=x",
         "The start date is not a date of the calendar (write it as 2027-01-11)."},
        {"service=autoreply&save=Save&active=on&arStart=20270301&areply=x",
         "Enter both a start date and an end date, or neither."},
        {"service=modpasswd&save=Save&accountpasswd=" + std::string(49, 'p'),
         "Password must not exceed 48 characters in length."},
        {"service=modpasswd&save=Save&accountpasswd=newpw%0D%0AAPOP_secret:+injected",
         "The password holds a control character, which Corvane's files cannot store."},
        {"service=forward&save=Save&fwd=a%40example.test%0D%0AForward-To+:+b%40example.test",
         "A forwarding address holds a control character, which Corvane's files cannot store."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        EXPECT_NE(Alice("action=mailbox&" + c.query)
                      .find("<font color=\"red\">Unable to save: " + c.message + "</font><BR>"),
                  std::string::npos);
    }
    EXPECT_EQ(CorvaneSees("--show-mailbox alice"), before);
    EXPECT_EQ(Mail("alice/PASSWD.CV"), "POP3_access: alicepw\r\n");
}

// With Corvane up, a value that would start a line of its own never reaches its commands.
TEST_F(MailboxForms, ALineBreakInAStoredValueIsRefusedWhileCorvaneIsUp) {
    StartStandin();
    StartServer();
    const std::string users = Mail("CMAIL.USR");
    EXPECT_NE(Page("action=tools&service=newuser&accountname=carol&fullname=Carol%0D%0AU;mallory;M"
                   "&accountpasswd=c4rol")
                  .find("<font color=\"red\">Unable to save: The full name holds a control character, which "
                        "Corvane's files cannot store.</font><BR>"),
              std::string::npos);
    EXPECT_NE(Alice("action=mailbox&service=modpasswd&save=Save&accountpasswd=new%0AAPOP_secret:+x")
                  .find("Unable to save: The password holds a control character"),
              std::string::npos);
    EXPECT_EQ(Mail("CMAIL.USR"), users);
    EXPECT_FALSE(std::filesystem::exists(corvane_ / "MAIL" / "carol"));
    EXPECT_EQ(Mail("alice/PASSWD.CV"), "POP3_access: alicepw\r\n");
}

TEST_F(MailboxForms, ChangesSentFromAnotherSitesPageAreRefused) {
    StartServer(false);
    const std::string before = CorvaneSees("--show-mailbox alice") + CorvaneSees("--show-mailbox bob");
    const std::string host = "Host: 127.0.0.1:" + std::to_string(port_) + "\r\n";
    for (const std::string& from :
         {host + "Origin: http://evil.example\r\n", host + "Referer: http://evil.example/form.html\r\n",
          host + "Origin: http://127.0.0.1:" + std::to_string(port_ + 1) + "\r\n",
          // A navigation from a page that suppressed Origin and Referer.
          host + "Sec-Fetch-Site: cross-site\r\n", host + "Sec-Fetch-Site: same-site\r\n"}) {
        SCOPED_TRACE(from);
        for (const char* query : {"action=mailbox&service=forward&save=Save&fwd=thief%40evil.example",
                                  "action=mailbox&account=bob&service=removelock&remove=lock",
                                  "action=aliases&original=info%3Dalice%40demo.corvane.test&remove=alias",
                                  "action=tools&service=alias&alias=x&realaddress=thief%40evil.example",
                                  "action=tools&control=exit"}) {
            const auto reply = Post(query, "Admin", from);
            EXPECT_EQ(reply.status, 403) << query;
            EXPECT_NE(
                reply.body.find("<body><h1>403. Cross-site request refused</h1><p><a href=\"/\">Back to "
                                "the start page</a></p></body>"),
                std::string::npos);
        }
        // Reading is served all the same.
        EXPECT_EQ(Post("action=mailbox&service=forward", "Admin", from).status, 200);
    }
    EXPECT_EQ(CorvaneSees("--show-mailbox alice") + CorvaneSees("--show-mailbox bob"), before);
    EXPECT_EQ(CorvaneSees("--show-aliases").find("thief"), std::string::npos);
    // A request from no page at all needs a script's header; with it, it is served.
    const auto bare = Post("action=mailbox&account=bob&service=removelock&remove=lock");
    EXPECT_EQ(bare.status, 403);
    EXPECT_NE(bare.body.find("<h1>403. Change refused</h1>"), std::string::npos);
    EXPECT_NE(CorvaneSees("--show-mailbox bob").find("imap-lock: yes"), std::string::npos);
    EXPECT_NE(Page("action=mailbox&account=bob&service=removelock&remove=lock").find("IMAP lock removed."),
              std::string::npos);
}

// Killed at any moment while it rewrites a mailbox's files and the alias file, the server leaves
// each file with its old or its new content, never a mix.
TEST_F(MailboxForms, AKillDuringRewritesLeavesNoTornFile) {
    const auto forward_query = [](char letter) {
        std::string query = "action=mailbox&account=alice&service=forward&save=Save";
        for (int i = 0; i < 400; ++i)
            query += "&fwd=" + std::string(1, letter) + std::to_string(i) + "%40example.test";
        return query;
    };
    const auto forward_file = [](char letter) {
        std::string file;
        for (int i = 0; i < 400; ++i)
            file += "Forward-To : " + std::string(1, letter) + std::to_string(i) + "@example.test\r\n";
        return file + "Deliver-Also : Y\r\n";
    };
    const std::string demo_forward = Mail("alice/FORWARD");
    std::mt19937 random(12345);
    int alias_number = 0;
    bool forward_rewritten = false;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        ServerProcess server;
        StartServer(server, false);
        std::atomic<bool> stop{false};
        std::vector<std::thread> clients;
        for (const char letter : {'a', 'b'}) {
            clients.emplace_back([&, letter] {
                while (!stop)
                    Page(forward_query(letter));
            });
        }
        clients.emplace_back([&, first = alias_number] {
            for (int n = first; !stop; ++n)
                Page("action=tools&service=alias&alias=crash" + std::to_string(n) + "&realaddress=alice");
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(100 + random() % 400));
        server.Signal(SIGKILL);
        server.WaitForExit();
        stop = true;
        for (auto& client : clients)
            client.join();
        alias_number += 100000;

        const std::string forward = Mail("alice/FORWARD");
        EXPECT_TRUE(forward == forward_file('a') || forward == forward_file('b') || forward == demo_forward)
            << forward.size();
        forward_rewritten = forward_rewritten || forward != demo_forward;
        const std::string aliases = ReadWholeFile(corvane_ / "ALIAS.DAT");
        EXPECT_EQ((aliases.size() - 128) % 360, 0u);
        EXPECT_EQ(aliases.substr(0, 24), "v1.0 Corvane Alias File.");
        EXPECT_NE(CorvaneSees("--show-aliases").find("info=alice@demo.corvane.test\n"), std::string::npos);
    }
    // The rewrites did happen.
    EXPECT_TRUE(forward_rewritten);
    EXPECT_NE(CorvaneSees("--show-aliases").find("crash"), std::string::npos);

    // A kill between write and rename leaves a temporary file of the one form; once stale, it goes
    // when its target is next rewritten.
    const std::regex temporary(R"(\.(FORWARD|ALIAS\.DAT|alias\.bak)\.[A-Za-z0-9]{6}\.tmp)");
    const auto leftovers = [&] {
        std::vector<std::filesystem::path> found;
        for (const auto& folder : {corvane_, corvane_ / "MAIL" / "alice"}) {
            for (const auto& entry : std::filesystem::directory_iterator(folder)) {
                const std::string name = entry.path().filename().string();
                EXPECT_FALSE(std::regex_match(name, std::regex(R"((FORWARD|ALIAS\.DAT|alias\.bak)\..+)")))
                    << name;
                if (name.starts_with(".")) {
                    EXPECT_TRUE(std::regex_match(name, temporary)) << name;
                    found.push_back(entry.path());
                }
            }
        }
        return found;
    };
    for (const auto& leftover : leftovers())
        std::filesystem::last_write_time(
            leftover, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(2));
    StartServer(false);
    Page(forward_query('c'));
    Page("action=tools&service=alias&alias=after&realaddress=alice");
    EXPECT_EQ(Mail("alice/FORWARD"), forward_file('c'));
    EXPECT_TRUE(leftovers().empty());
}

// The trail lies beside http.ini by default; the owner learns of the administrator's reads.
TEST_F(MailboxForms, TheAuditTrailBesideHttpIniTellsTheOwnerOfChangesAndReads) {
    StartServer(false);
    Alice("action=mailbox&service=forward&save=Save&fwd=one%40example.test");
    Alice("action=mailbox&service=modpasswd&save=Save&accountpasswd=s3cret-new");
    Post("action=mailbox&account=alice&service=readmail", "Admin", SameSite());
    const std::string trail = ReadWholeFile(dir_.path() / "audit.log");
    const std::regex line(
        "\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d "
        "[+-]\\d{4}\t127\\.0\\.0\\.1\t(alice|Admin)\talice\t[^\t\r\n]+\r\n");
    std::size_t lines = 0;
    for (auto it = std::sregex_iterator(trail.begin(), trail.end(), line); it != std::sregex_iterator(); ++it)
        ++lines;
    EXPECT_EQ(lines, 3u) << trail;
    EXPECT_NE(trail.find("\tforwarding saved: one@example.test\r\n"), std::string::npos);
    EXPECT_NE(trail.find("\tpassword changed\r\n"), std::string::npos);
    EXPECT_EQ(trail.find("s3cret"), std::string::npos);
    // The new password logs alice in from now on.
    const std::string own =
        testing_support::Exchange(port_, "GET /?action=mailbox HTTP/1.0\r\n" +
                                             testing_support::BasicAuthorization("alice", "s3cret-new") +
                                             "\r\n")
            .body;
    EXPECT_NE(own.find("<H2>Changes and reads of this mailbox (latest entries)</H2>"), std::string::npos);
    EXPECT_NE(own.find("<td>127.0.0.1</td><td>Admin</td><td>messages read: 1 to "), std::string::npos);
    EXPECT_NE(Page("").find("<H2>Audit trail (latest entries)</H2>"), std::string::npos);
}

}  // namespace
