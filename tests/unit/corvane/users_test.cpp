#include "corvane/users.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

#include "corvane_folder.h"
#include "support/corvane_pipe.h"
#include "support/temp_dir.h"
#include "text/named_error.h"

namespace {

constexpr auto kDone = corvane::ChangeOutcome::kDone;
constexpr auto kFailed = corvane::ChangeOutcome::kFailed;

using Lines = std::vector<std::string>;
using testing_support::ReadWholeFile;

// A Corvane folder with a mailbox root, a queue and a Maiser password file.
class Users : public corvane_testing::CorvaneFolder {
protected:
    Users() {
        clock_.SetDate(2026, 12, 6, 20, 45, 12, 60);
        temp_.Write("MAIL/CMAIL.USR", "U;Admin;Postmaster\r\nU;bob;Bob Example\r\n");
        temp_.Write("MAIL/Admin/PASSWD.CV", "# Corvane User Information File\r\nPOP3_access: master\r\n");
        temp_.Write("MAIL/bob/PASSWD.CV", "# note\r\nPOP3_access: bobpw\r\nAPOP_secret: \r\n");
        temp_.Write("MAIL/nopass/PASSWD.CV", "APOP_secret: \r\n");
        temp_.Write("MAIL/hash/PASSWD.CV", "POP3_access: ab#cd\r\n");
        temp_.MakeFolder("MAIL/bare");
        temp_.MakeFolder("QUEUE");
        temp_.Write("maiser.pw", "  maisersecret  \r\nsecond\r\n");
        settings_.MailboxRoot = temp_.str() + "\\MAIL\\";
        settings_.MailQueueDir = temp_.str() + "\\QUEUE";
        settings_.MaiserPasswordFile = temp_.str() + "\\maiser.pw";
        settings_.PostmasterName = "ADMIN";
        settings_.PostmasterPassword = "master";
        settings_.HostName = "mail.example.test";
    }

    std::string Mail(std::string_view relative) const {
        return ReadWholeFile(temp_.path() / "MAIL" / relative);
    }
};

TEST_F(Users, LoginTakesTheMailboxsOwnOrThePostmastersPasswordButNeverAnEmptyOne) {
    struct Case {
        const char* name;
        const char* password;
        bool ok;
    };
    const Case cases[] = {
        {"bob", "bobpw", true},
        {"bob", "master", true},
        {"bob", "BOBPW", false},
        {"bob", "wrong", false},
        {"BOB", "bobpw", true},
        {"  bob ", "bobpw", true},
        {"bare", "master", true},  // a folder without a password file opens with the postmaster's
        {"bare", "", false},
        {"nopass", "", false},  // an empty password never logs in
        {"hash", "ab#cd", false},
        {"hash", "ab", true},  // the reader stops at "#"
        {"nobody", "master", false},
        {"", "master", false},
        {"..", "master", false},
        {"bob\\..\\bob", "bobpw", false},
        {"../MAIL/bob", "bobpw", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.name) + ":" + c.password);
        EXPECT_EQ(corvane::CheckMailboxLogin(context_, settings_, c.name, c.password), c.ok);
    }
    settings_.PostmasterPassword.clear();
    EXPECT_FALSE(corvane::CheckMailboxLogin(context_, settings_, "nopass", ""));
    EXPECT_FALSE(corvane::CheckMailboxLogin(context_, settings_, "bare", "x"));
}

TEST_F(Users, APasswordFileFullOfGarbageOpensNothing) {
    std::string garbage;
    for (int i = 0; i < 5000; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    garbage += "\r\nPOP3_access\r\n:\r\n" + std::string(300, ':') + "\r\n";
    temp_.Write("MAIL/junk/PASSWD.CV", garbage);
    EXPECT_FALSE(corvane::CheckMailboxLogin(context_, settings_, "junk", "x"));
    EXPECT_FALSE(corvane::CheckMailboxLogin(context_, settings_, "junk", ""));
    EXPECT_TRUE(corvane::CheckMailboxLogin(context_, settings_, "junk", "master"));
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "junk", "x"), kFailed);
}

TEST_F(Users, ShortMailboxNamesLogInByTheirFirstEightCharacters) {
    settings_.ShortMailboxNames = true;
    temp_.Write("MAIL/maximili/PASSWD.CV", "POP3_access: max\r\n");
    EXPECT_TRUE(corvane::CheckMailboxLogin(context_, settings_, "maximilian", "max"));
    settings_.ShortMailboxNames = false;
    EXPECT_FALSE(corvane::CheckMailboxLogin(context_, settings_, "maximilian", "max"));
}

TEST_F(Users, PasswordChangeRewritesOnlyThePop3Line) {
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "newpw"), kDone);
    EXPECT_EQ(Mail("bob/PASSWD.CV"), "# note\r\nPOP3_ACCESS: newpw\r\nAPOP_secret: \r\n");
    EXPECT_EQ(session_.Lines(), Lines{"Changing password for bob"});
    EXPECT_TRUE(corvane::CheckMailboxLogin(context_, settings_, "bob", "newpw"));

    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "nopass", "x"), kFailed);
    EXPECT_EQ(Mail("nopass/PASSWD.CV"), "APOP_secret: \r\n");
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "..", "x"), kFailed);

    settings_.MailboxRoot.clear();
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "x"), kFailed);
    EXPECT_EQ(session_.Lines().back(), "Mailbox directory not found");
}

TEST_F(Users, NewUserGetsFolderPasswordFileUserLineAndAReloadMessage) {
    EXPECT_EQ(corvane::CreateUser(context_, settings_, " carol ", "Carol Example", "carolpw", "Admin"),
              kDone);
    EXPECT_EQ(Mail("carol/PASSWD.CV"),
              "# Corvane User Information File\r\nPOP3_access: carolpw\r\nAPOP_secret: \r\n");
    EXPECT_EQ(Mail("CMAIL.USR"), "U;Admin;Postmaster\r\nU;bob;Bob Example\r\nU;carol;Carol Example\r\n");
    EXPECT_EQ(ReadWholeFile(temp_.path() / "QUEUE" / "reload.101"),
              "$$ Admin@mail.example.test\r\n"
              "maiser@mail.example.test\r\n"
              "\r\n"
              "From: Admin <Admin@mail.example.test>\r\n"
              "To: maiser@mail.example.test\r\n"
              "Date: Sun, 6 Dec 2026 20:45:12 +0100\r\n"
              "Subject: Reload\r\n"
              "\r\n"
              "PASSWORD maisersecret\r\n"
              "RELOAD USERS\r\n");
    EXPECT_EQ(session_.Lines(),
              (Lines{settings_.MaiserPasswordFile, "Creating user carol", "Reloading users"}));
    EXPECT_TRUE(corvane::CheckMailboxLogin(context_, settings_, "carol", "carolpw"));
    // Nothing but the three files changed hands.
    for (const auto& entry : std::filesystem::directory_iterator(temp_.path() / "MAIL" / "carol")) {
        EXPECT_EQ(entry.path().filename(), "PASSWD.CV");
    }
}

TEST_F(Users, ShortNamesMakeAnEightCharacterFolderButKeepTheWholeNameInTheUserList) {
    settings_.ShortMailboxNames = true;
    EXPECT_EQ(corvane::CreateUser(context_, settings_, "maximilian", "Max", "pw", ""), kDone);
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "MAIL" / "maximili" / "PASSWD.CV"));
    EXPECT_NE(Mail("CMAIL.USR").find("U;maximilian;Max\r\n"), std::string::npos);
    EXPECT_EQ(ReadWholeFile(temp_.path() / "QUEUE" / "reload.101").substr(0, 23),
              "$$ @mail.example.test\r\n");
}

TEST_F(Users, RefusedCreationsSayWhyAndLeaveTheFilesAlone) {
    struct Case {
        std::string name;
        std::function<void()> arrange;
        Lines log;
    };
    const Case cases[] = {
        {"bob", [] {}, {settings_.MaiserPasswordFile, "Error, mailbox bob already exists"}},
        {"..", [] {}, {settings_.MaiserPasswordFile, "Unable to create mailbox directory for .."}},
        {"dave",
         [this] { temp_.Write("MAIL/CMAIL.USR", ""); },
         {settings_.MaiserPasswordFile, "User file not found or empty; new user dave not created"}},
        {"erin",
         [this] { temp_.Write("maiser.pw", "\r\n"); },
         {settings_.MaiserPasswordFile,
          "Unable to create new user - password error:", "Define at least one mail server password!"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.arrange();
        text::LogList session(100);
        corvane::CorvaneContext context(machine_.machine(), session);
        EXPECT_EQ(corvane::CreateUser(context, settings_, c.name, "Full", "pw", "Admin"), kFailed);
        EXPECT_EQ(session.Lines(), c.log);
        EXPECT_FALSE(std::filesystem::exists(temp_.path() / "QUEUE" / "reload.101"));
    }
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "dave"));
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "erin"));
    EXPECT_EQ(Mail("bob/PASSWD.CV"), "# note\r\nPOP3_access: bobpw\r\nAPOP_secret: \r\n");
}

TEST_F(Users, WithTheCommandInterfaceUpCorvaneRegistersTheUserAndChangesThePassword) {
    context_.SetSettings(settings_);  // the host name the log lines start with
    testing_support::RecordingAnswer answer("Done as asked");
    const testing_support::CorvanePipe pipe(context_, temp_.str(), answer.Answer());
    const std::string user_list = Mail("CMAIL.USR");

    EXPECT_EQ(corvane::CreateUser(context_, settings_, " carol ", "Carol Example", "carolpw", "Admin"),
              kDone);
    EXPECT_EQ(Mail("carol/PASSWD.CV"),
              "# Corvane User Information File\r\nPOP3_access: carolpw\r\nAPOP_secret: \r\n");
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "new|pw"), kDone);
    // (104 is the client's own question on connecting.)
    EXPECT_EQ(answer.Requests(), (Lines{"104", "601|carol|Carol Example", "602|bob|new|pw"}));
    // Corvane keeps its own files: the server leaves them and the reload message alone.
    EXPECT_EQ(Mail("CMAIL.USR"), user_list);
    EXPECT_EQ(Mail("bob/PASSWD.CV"), "# note\r\nPOP3_access: bobpw\r\nAPOP_secret: \r\n");
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "QUEUE" / "reload.101"));
    const Lines log = session_.Lines();
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[log.size() - 2], "mail.example.test: Done as asked");
    EXPECT_EQ(log.back(), "mail.example.test: Done as asked");

    // A folder that exists or whose name would split the command is not sent.
    EXPECT_EQ(corvane::CreateUser(context_, settings_, "bob", "Bob", "pw", "Admin"), kFailed);
    EXPECT_EQ(corvane::CreateUser(context_, settings_, "a|b", "A", "pw", "Admin"), kFailed);
    EXPECT_EQ(answer.Requests().size(), 3u);
    EXPECT_EQ(session_.Lines().back(), "Unable to create mailbox directory for a|b");
}

// Corvane's refusal is the result: the folder made for the user goes again, so nothing passes for
// a mailbox that Corvane does not know, and a refused password is no changed one.
TEST_F(Users, AUserCorvaneRefusesLeavesNoFolderBehind) {
    const testing_support::CorvanePipe pipe(context_, temp_.str(), [](std::string_view request) {
        const std::string command = testing_support::CommandOf(request);
        if (command == "601") return testing_support::IdOf(request) + "|1|User carol already exists";
        if (command == "602") return testing_support::IdOf(request) + "|1|No such user";
        return testing_support::IdOf(request) + "|0|0";
    });
    EXPECT_EQ(corvane::CreateUser(context_, settings_, "carol", "Carol", "carolpw", "Admin"),
              corvane::ChangeOutcome::kFailed);
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "carol"));
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "newpw"),
              corvane::ChangeOutcome::kFailed);
}

// Whatever calls them, the writers of Corvane's files and commands take no value that would start
// a line of its own.
TEST_F(Users, AValueWithAControlCharacterIsNeverWrittenNorSent) {
    testing_support::RecordingAnswer answer("Done as asked");
    const std::string user_list = Mail("CMAIL.USR");
    const std::string bob = Mail("bob/PASSWD.CV");
    for (const bool interface_up : {false, true}) {
        SCOPED_TRACE(interface_up ? "interface up" : "interface down");
        std::unique_ptr<testing_support::CorvanePipe> pipe;
        if (interface_up)
            pipe = std::make_unique<testing_support::CorvanePipe>(context_, temp_.str(), answer.Answer());
        EXPECT_EQ(corvane::CreateUser(context_, settings_, "carol", "Carol\r\nU;x;y", "pw", "Admin"),
                  corvane::ChangeOutcome::kFailed);
        EXPECT_EQ(corvane::CreateUser(context_, settings_, "carol", "Carol", "pw\nAPOP_secret: x", "Admin"),
                  corvane::ChangeOutcome::kFailed);
        EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "new\r\nAPOP_secret: x"),
                  corvane::ChangeOutcome::kFailed);
        EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob\x7F", "new"),
                  corvane::ChangeOutcome::kFailed);
        EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "carol"));
        EXPECT_EQ(Mail("CMAIL.USR"), user_list);
        EXPECT_EQ(Mail("bob/PASSWD.CV"), bob);
    }
    // (104, the client's own question on connecting, comes whenever the connection does.)
    for (const auto& request : answer.Requests())
        EXPECT_EQ(request, "104");
}

// Corvane's process stalled: its command interface is connected but answers nothing. The change
// may still happen when it wakes, so it is neither done nor failed.
TEST_F(Users, ACommandCorvaneDoesNotAnswerIsSentButNotConfirmed) {
    context_.SetSettings(settings_);
    const testing_support::CorvanePipe pipe(context_, temp_.str(),
                                            [](std::string_view request) -> std::optional<std::string> {
                                                // Only the client's own question on connecting gets an
                                                // answer.
                                                if (request.ends_with("|104"))
                                                    return testing_support::IdOf(request) + "|0|0";
                                                return std::nullopt;
                                            });
    EXPECT_EQ(corvane::CreateUser(context_, settings_, "carol", "Carol Example", "carolpw", "Admin"),
              corvane::ChangeOutcome::kUnconfirmed);
    EXPECT_EQ(session_.Lines().back(),
              "mail.example.test: Command 601 sent, not confirmed: Corvane may still carry it out when it "
              "answers again");
    EXPECT_EQ(corvane::ChangeMailboxPassword(context_, settings_, "bob", "newpw"),
              corvane::ChangeOutcome::kUnconfirmed);
    EXPECT_EQ(Mail("bob/PASSWD.CV"), "# note\r\nPOP3_access: bobpw\r\nAPOP_secret: \r\n");
}

}  // namespace
