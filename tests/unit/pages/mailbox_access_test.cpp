#include "pages/mailbox_access.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <filesystem>
#include <optional>

#include "pages/page_frame.h"
#include "pages_fixture.h"

namespace {

using pages_testing::Text;

using Outcome = pages::MailboxAccess::Outcome;

class MailboxAccess : public pages_testing::Installation {};

TEST_F(MailboxAccess, OwnersAdministratorAndPasswordsOpenMailboxes) {
    struct Case {
        http::Params params;
        std::string user;
        Outcome outcome;
        std::string mailbox;
    };
    const Case cases[] = {
        {{}, "bob", Outcome::kGranted, "bob"},                 // the own mailbox by default
        {{"account=BOB"}, "bob", Outcome::kGranted, "BOB"},    // case does not matter
        {{"account=bob"}, "admin", Outcome::kGranted, "bob"},  // the administrator
        {{"account=Admin"}, "bob", Outcome::kDenied, "Admin"},
        {{"account=bob@example.org"}, "bob", Outcome::kGranted, "bob"},  // a full address
        {{"account=@bob"}, "", Outcome::kNotFound, "@bob"},              // an at sign first is kept
        {{}, "", Outcome::kNameMissing, ""},
        {{"account=  "}, "", Outcome::kNameMissing, ""},
        {{"account=bob", "password=bobpw"}, "", Outcome::kGranted, "bob"},
        {{"account=bob", "password=master"}, "", Outcome::kGranted, "bob"},
        {{"account=bob", "password=BOBPW"}, "", Outcome::kPasswordError, "bob"},
        {{"account=bob"}, "", Outcome::kPasswordError, "bob"},
        {{"account=nopass", "password="}, "", Outcome::kPasswordError, "nopass"},
        {{"account=carol", "password=master"}, "", Outcome::kNotFound, "carol"},
        {{"account=..", "password=master"}, "", Outcome::kNotFound, ".."},
        {{"account=..\\MAIL\\bob", "password=bobpw"}, "", Outcome::kNotFound, "..\\MAIL\\bob"},
        {{"account=bob/../bob", "password=bobpw"}, "", Outcome::kNotFound, "bob/../bob"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.params.empty() ? std::string() : c.params[0].Line()) + " as " + c.user);
        const auto access = pages::CheckMailboxAccess({context_, settings_, c.user}, c.params);
        EXPECT_EQ(access.outcome, c.outcome);
        EXPECT_EQ(access.Mailbox, c.mailbox);
        if (access.Granted()) {
            EXPECT_EQ(access.Folder, settings_.MailboxRoot + c.mailbox);
        }
    }
}

// The administrator's folder of choice is a folder below the mailbox root, once links are
// followed, and belongs to the mailbox it lies in; anything else is refused.
TEST_F(MailboxAccess, AFolderNamedDirectlyMustLieBelowTheMailboxRoot) {
    temp_.MakeFolder("MAIL/bob/archive");
    temp_.MakeFolder("MAIL/lost+found");
    temp_.MakeFolder("MAIL2/bob");
    temp_.Write("elsewhere/00000001.CNM", "Subject: not a mailbox's\r\n\r\n");
    std::error_code error;
    std::filesystem::create_directory_symlink(temp_.path() / "elsewhere", temp_.path() / "MAIL" / "out",
                                              error);
    const bool links = !error;
    if (links)
        std::filesystem::create_directory_symlink(temp_.path() / "MAIL" / "bob",
                                                  temp_.path() / "MAIL" / "in");
    const std::string& root = settings_.MailboxRoot;
    struct Case {
        std::string maildir;
        std::string user;
        std::optional<std::string> owner;  // none: refused
        bool needs_links = false;
    };
    const Case cases[] = {
        {root + "bob", "admin", "bob"},
        {root + "bob\\archive", "admin", "bob"},
        {root + "lost+found", "admin", "lost+found"},  // a folder that is in no user list
        {root + "BOB", "admin", "bob"},                // the folder's own name, whatever was typed
        {root + "bob", "bob", std::nullopt},           // only the administrator names folders
        {root + "bob", "", std::nullopt},
        {root, "admin", std::nullopt},  // the root is nobody's mailbox
        {root + "bob\\..\\..\\elsewhere", "admin", std::nullopt},
        {temp_.str() + "\\elsewhere", "admin", std::nullopt},
        {temp_.str() + "\\MAIL2\\bob", "admin", std::nullopt},  // beside the root, not in it
        {temp_.str(), "admin", std::nullopt},
        {root + "nobody", "admin", std::nullopt},
        {root + "bob\\PASSWD.CV", "admin", std::nullopt},  // a file is no folder
        {"MAIL\\bob", "admin", std::nullopt},              // relative to wherever the server runs
        {root + "out", "admin", std::nullopt, true},
        {root + "in", "admin", "bob", true},
    };
    for (const auto& c : cases) {
        if (c.needs_links && !links) continue;
        SCOPED_TRACE(c.maildir + " as " + c.user);
        const auto access = pages::CheckMailboxAccess({context_, settings_, c.user}, {"account=alice"},
                                                      {.maildir = c.maildir});
        if (!c.owner) {
            EXPECT_FALSE(access.Granted());
            EXPECT_EQ(Text(access.RefusalText()),
                      Text(pages::AccessDeniedText(pages::AccessDeniedForm::kWithoutBackLink)));
            continue;
        }
        EXPECT_EQ(access.outcome, Outcome::kGranted);
        EXPECT_EQ(access.Folder, c.maildir);
        EXPECT_EQ(access.Owner, *c.owner);
        EXPECT_EQ(access.Mailbox, "alice");  // the links' account, as the request gave it
    }
    if (!links) GTEST_SKIP() << "this system makes no symbolic links for this user";
}

TEST_F(MailboxAccess, ShortNamesAreCutAfterTheOwnerTest) {
    settings_.ShortMailboxNames = true;
    std::string seen;
    const auto access = pages::CheckMailboxAccess(
        {context_, settings_, "maximilian"}, {},
        {.after_owner_test = [&](std::string_view mailbox) { seen = std::string(mailbox); }});
    EXPECT_TRUE(access.Granted());
    EXPECT_EQ(seen, "maximilian");
    EXPECT_EQ(access.Mailbox, "maximili");
}

TEST_F(MailboxAccess, RefusalsNameTheMailboxEscaped) {
    pages::MailboxAccess access;
    access.Mailbox = "<b>x</b>";
    access.outcome = Outcome::kNotFound;
    EXPECT_EQ(Text(access.RefusalText()), "<P><STRONG>Mailbox &lt;b&gt;x&lt;/b&gt; not found.</STRONG></P>");
    access.outcome = Outcome::kPasswordError;
    EXPECT_EQ(Text(access.RefusalText()),
              "<P><STRONG>The password for mailbox &lt;b&gt;x&lt;/b&gt; is wrong.</STRONG></P>");
    access.outcome = Outcome::kNameMissing;
    EXPECT_EQ(Text(access.RefusalText()), "<P><STRONG>Mailbox name not given.</STRONG></P>");
    access.outcome = Outcome::kDenied;
    EXPECT_EQ(Text(access.RefusalText()),
              "<p>You do not have sufficient privileges to access this document.</p>\r");
    EXPECT_EQ(access.RefusalTitle(), "Access denied");
}

}  // namespace
