#include "pages/mailbox_access.h"

#include <gtest/gtest.h>

#include "html_text.h"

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
        SCOPED_TRACE((c.params.empty() ? std::string() : c.params[0]) + " as " + c.user);
        const auto access = pages::CheckMailboxAccess({context_, settings_, c.user}, c.params);
        EXPECT_EQ(access.outcome, c.outcome);
        EXPECT_EQ(access.Mailbox, c.mailbox);
        if (access.Granted()) {
            EXPECT_EQ(access.Folder, settings_.MailboxRoot + c.mailbox);
        }
    }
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
    EXPECT_EQ(Text(access.RefusalText()), "<P><STRONG>Mailbox &lt;b&gt;x&lt;/b&gt; not found</STRONG></P>");
    access.outcome = Outcome::kPasswordError;
    EXPECT_EQ(Text(access.RefusalText()),
              "<P><STRONG>Password error for mailbox &lt;b&gt;x&lt;/b&gt;</STRONG></P>");
    access.outcome = Outcome::kNameMissing;
    EXPECT_EQ(Text(access.RefusalText()), "<P><STRONG>Mailbox name not given</STRONG></P>");
    access.outcome = Outcome::kDenied;
    EXPECT_EQ(Text(access.RefusalText()),
              "<h1>Access denied</h1>\rYou do not have sufficient priviligies to access this document.\r");
}

}  // namespace
