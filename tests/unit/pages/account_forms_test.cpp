#include "pages/account_forms.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <filesystem>

#include "corvane/alias_file.h"
#include "pages/status_page.h"
#include "pages_fixture.h"
#include "support/corvane_pipe.h"

namespace {

using pages_testing::Text;

using Lines = std::vector<std::string>;
using testing_support::ReadWholeFile;

std::string Refusal(std::string_view reason) {
    return "<font color=\"red\">Unable to save: " + std::string(reason) + "</font><BR>";
}

class AccountForms : public pages_testing::Installation {
protected:
    AccountForms() { PrepareAccounts("U;Admin;Postmaster\r\nU;bob;Bob Example\r\n"); }

    pages::PageRequest Request() { return {context_, settings_, "admin"}; }
    Lines Aliases() const {
        Lines lines;
        corvane::ParseAliasRecords(ReadWholeFile(temp_.path() / "ALIAS.DAT"), lines);
        return lines;
    }
};

TEST_F(AccountForms, NewUserChecksComeInOrder) {
    struct Case {
        http::Params params;
        std::string result;
    };
    const Case cases[] = {
        {{"accountname=ADMIN", "fullname=", "accountpasswd="}, Refusal("Postmaster account already exists.")},
        {{"accountname=carol", "fullname=  ", "accountpasswd="},
         Refusal("Enter both the mailbox name and the full name.")},
        {{"accountname=", "fullname=Carol", "accountpasswd=pw"},
         Refusal("Enter both the mailbox name and the full name.")},
        {{"accountname=carol", "fullname=Carol", "accountpasswd=" + std::string(49, 'p')},
         Refusal("Password must not exceed 48 characters in length.")},
        {{"accountname=carol", "fullname=Carol", "accountpasswd= "}, Refusal("Password must not be blank.")},
        {{"accountname=BOB", "fullname=Bob", "accountpasswd=pw"},
         Refusal("A user named BOB already exists.")},
        {{"accountname=dave smith", "fullname=Dave", "accountpasswd=pw"},
         Refusal(
             "A mailbox name holds only letters, digits, \".\", \"-\" and \"_\", and \"dave smith\" holds "
             "others.")},
        {{"accountname=carol", "fullname=Carol", "accountpasswd=pw", "accountpasswd2=pW"},
         Refusal("The two passwords are not the same: type the new one twice.")},
        {{"AccountName= carol ", "FULLNAME=Carol Example", "accountpasswd=" + std::string(48, 'p')},
         "<H3>New user <U>carol</U> created.</H3><BR>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front().Line());
        EXPECT_EQ(Text(pages::HandleNewUserForm(Request(), c.params)), c.result);
    }
    EXPECT_EQ(ReadWholeFile(temp_.path() / "MAIL" / "CMAIL.USR"),
              "U;Admin;Postmaster\r\nU;bob;Bob Example\r\nU;carol;Carol Example\r\n");
}

TEST_F(AccountForms, NewAliasesGoToTheAliasFileWhileCorvaneIsDown) {
    const std::string longest(180, 'a');
    struct Case {
        http::Params params;
        std::string result;
    };
    const Case cases[] = {
        {{"alias=" + longest + "b", "realaddress="},
         Refusal("An alias and its real address hold at most 180 characters each.")},
        {{"alias=x", "realaddress=" + longest + "b"},
         Refusal("An alias and its real address hold at most 180 characters each.")},
        {{"alias= ", "realaddress=bob"}, Refusal("Enter both the alias and its real address.")},
        {{"alias=a|b", "realaddress=bob"}, Refusal("An alias cannot hold a vertical bar.")},
        {{"alias=" + longest, "realaddress=bob@example.test"},
         "<H3>New alias <U>" + longest + "</U> created.</H3><BR>"},
        {{"alias=<Info>", "realaddress=BOB"}, "<H3>New alias <U>&lt;Info&gt;</U> created.</H3><BR>"},
        {{"alias=<INFO>", "realaddress=bob"}, Refusal("An alias named &lt;INFO&gt; already exists.")},
        // The target is an address or a mailbox of the user list.
        {{"alias=carol", "realaddress=carol at demo"},
         Refusal("carol at demo is neither an address (name@domain) nor a mailbox of this server.")},
        {{"alias=carol", "realaddress=alice"},
         Refusal("alice is neither an address (name@domain) nor a mailbox of this server.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front().Line().substr(0, 20));
        EXPECT_EQ(Text(pages::HandleNewAliasForm(Request(), c.params)), c.result);
    }
    EXPECT_EQ(Aliases(), (Lines{"<Info>=BOB", longest + "=bob@example.test"}));
    EXPECT_EQ(std::filesystem::file_size(temp_.path() / "ALIAS.DAT"), 128u + 2 * 360u);
}

TEST_F(AccountForms, NewAliasesGoToCorvaneWhileItsCommandInterfaceIsUp) {
    testing_support::RecordingAnswer answer("Alias <info> created");
    const testing_support::CorvanePipe pipe(context_, temp_.str(), answer.Answer());
    EXPECT_EQ(
        Text(pages::HandleNewAliasForm(Request(), {"alias= info ", "realaddress=alice|x@example.test"})),
        "Alias &lt;info&gt; created<BR>");
    EXPECT_EQ(answer.Requests().back(), "701|info|alice|x@example.test");
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "ALIAS.DAT"));
}

// Corvane connected but stalled: what was sent may still be carried out, so nothing says done.
TEST_F(AccountForms, ACorvaneThatNeverRepliesIsSaidToHaveTheChangeSentButNotConfirmed) {
    const testing_support::CorvanePipe pipe(context_, temp_.str(),
                                            [](std::string_view request) -> std::optional<std::string> {
                                                if (testing_support::CommandOf(request) == "104")
                                                    return testing_support::IdOf(request) + "|0|0";
                                                return std::nullopt;
                                            });
    constexpr std::string_view kNotConfirmed =
        " sent, not confirmed: Corvane may still carry it out when it answers again.</H3>";
    EXPECT_EQ(Text(pages::HandleNewAliasForm(Request(), {"alias=info", "realaddress=bob"})),
              "<H3>New alias <U>info</U>" + std::string(kNotConfirmed) + "<BR>");
    EXPECT_EQ(Text(pages::HandleNewUserForm(Request(),
                                            {"accountname=carol", "fullname=Carol", "accountpasswd=pw"})),
              "<H3>New user <U>carol</U>" + std::string(kNotConfirmed) + "<BR>");
    const pages::SaveOutcome password = pages::SavePasswordForm(Request(), {"accountpasswd=newpw"}, "bob");
    EXPECT_FALSE(password.refused);
    EXPECT_EQ(Text(password.text), "<H3>Password change" + std::string(kNotConfirmed));
}

TEST_F(AccountForms, TheStatusPagesServiceSectionsRunTheForms) {
    const std::string page = Text(pages::BuildStatusPage(
        Request(), {"service=alias", "alias=info", "realaddress=bob", "service=newuser", "accountname=carol",
                    "fullname=Carol", "accountpasswd=pw"}));
    const std::size_t alias = page.find("<H3>New alias <U>info</U> created.</H3><BR>");
    const std::size_t user = page.find("<H3>New user <U>carol</U> created.</H3><BR>");
    ASSERT_NE(alias, std::string::npos) << page;
    ASSERT_NE(user, std::string::npos) << page;
    EXPECT_LT(alias, user);
}

}  // namespace
