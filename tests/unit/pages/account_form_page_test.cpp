// The new-user and new-alias forms of the web root shown again after Create.
#include "pages/account_form_page.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "html_text.h"
#include "pages/dispatcher.h"
#include "pages/form_refill.h"
#include "pages/save_outcome.h"
#include "pages_fixture.h"
#include "support/temp_dir.h"
#include "support/test_machine.h"

namespace {

using testing_support::ReadWholeFile;

std::string Refusal(std::string_view reason) {
    return "<font color=\"red\">Unable to save: " + std::string(reason) + "</font><BR>";
}

class AccountFormPage : public pages_testing::Installation {
protected:
    AccountFormPage() {
        PrepareAccounts("U;Admin;Postmaster\r\nU;bob;Bob Example\r\n");
        for (const char* name : {"newuser.sub", "newalias.sub"})
            temp_.Write(std::string("web/") + name,
                        ReadWholeFile(std::filesystem::path(CORVANE_SOURCE_DIR) / "web" / name));
    }

    // The page as the shipped form sends it.
    std::string Create(std::string_view model, std::string_view service, http::Params typed) {
        http::Params params = {"action=tools", "service=" + std::string(service),
                               "model=" + std::string(model), "save=Create"};
        return Answered({context_, settings_, "admin"}, Concatenated(params, typed));
    }
};

// The field of the shipped forms, with the value and the reason the page gives it.
std::string Field(std::string_view reason, std::string_view value, std::string_view rest) {
    return (reason.empty() ? std::string() : Refusal(reason)) + "<input value=\"" + std::string(value) +
           "\" " + std::string(rest);
}

TEST_F(AccountFormPage, ARefusedNewUserKeepsWhatWasTypedWithTheReasonBesideItsField) {
    const std::string name_rest = "type=\"text\" id=\"new-user-mailbox\" name=\"accountname\"";
    const std::string full_rest = "type=\"text\" id=\"new-user-name\" name=\"fullname\"";
    const std::string password_field =
        "<input type=\"password\" id=\"new-user-password\" name=\"accountpasswd\"";
    struct Case {
        http::Params typed;
        std::string name;      // the mailbox name field as shown
        std::string full;      // the full name field
        std::string password;  // what stands just before the password field
        std::string above;     // what stands just before the form
    };
    const Case cases[] = {
        {{"accountname=admin", "fullname=Carol <C>", "accountpasswd=secret1"},
         Field("Postmaster account already exists.", "admin", name_rest),
         Field("", "Carol &lt;C&gt;", full_rest),
         "<td>",
         ""},
        {{"accountname=", "fullname=Carol", "accountpasswd=secret1"},
         Field("Enter both the mailbox name and the full name.", "", name_rest),
         Field("", "Carol", full_rest),
         "<td>",
         ""},
        {{"accountname=carol", "fullname= ", "accountpasswd=secret1"},
         Field("", "carol", name_rest),
         Field("Enter both the mailbox name and the full name.", " ", full_rest),
         "<td>",
         ""},
        {{"accountname=carol", "fullname=Carol", "accountpasswd= "},
         Field("", "carol", name_rest),
         Field("", "Carol", full_rest),
         "<td>" + Refusal("Password must not be blank."),
         ""},
        {{"accountname=bob", "fullname=\"Bob\" & co", "accountpasswd=secret1"},
         Field("A user named bob already exists.", "bob", name_rest),
         Field("", "&quot;Bob&quot; &amp; co", full_rest),
         "<td>",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.front().Line() + " " + c.typed[1].Line());
        const std::string page = Create("newuser", "newuser", c.typed);
        EXPECT_NE(page.find("<td>" + c.name), std::string::npos) << page;
        EXPECT_NE(page.find("<td>" + c.full), std::string::npos) << page;
        EXPECT_NE(page.find(c.password + password_field), std::string::npos) << page;
        EXPECT_NE(page.find("<h2>New user</h2>\n" + c.above + "<form method=\"POST\""), std::string::npos)
            << page;
        EXPECT_EQ(page.find("secret1"), std::string::npos) << "a typed password is never sent back";
        EXPECT_EQ(page.find("created"), std::string::npos);
    }
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "MAIL" / "carol"));

    // Done: the result above the form, empty for the next user.
    const std::string done =
        Create("newuser", "newuser", {"accountname=carol", "fullname=Carol", "accountpasswd=pw"});
    EXPECT_NE(
        done.find("<h2>New user</h2>\n<H3>New user <U>carol</U> created.</H3><BR><form method=\"POST\""),
        std::string::npos)
        << done;
    EXPECT_EQ(done.find("value=\"carol\""), std::string::npos);
    EXPECT_EQ(done.find("Unable to save"), std::string::npos);
    EXPECT_TRUE(std::filesystem::exists(temp_.path() / "MAIL" / "carol" / "PASSWD.CV"));
}

TEST_F(AccountFormPage, ARefusedNewAliasKeepsWhatWasTypedWithTheReasonBesideItsField) {
    const std::string alias_rest = "type=\"text\" id=\"new-alias\" name=\"alias\"";
    const std::string address_rest = "type=\"text\" id=\"new-alias-address\" name=\"realaddress\"";
    struct Case {
        http::Params typed;
        std::string alias;
        std::string address;
        std::string above;
    };
    const Case cases[] = {
        {{"alias=", "realaddress=bob@x"},
         Field("Enter both the alias and its real address.", "", alias_rest),
         Field("", "bob@x", address_rest),
         ""},
        {{"alias=info", "realaddress="},
         Field("", "info", alias_rest),
         Field("Enter both the alias and its real address.", "", address_rest),
         ""},
        {{"alias=a|b", "realaddress=bob@x"},
         Field("An alias cannot hold a vertical bar.", "a|b", alias_rest),
         Field("", "bob@x", address_rest),
         ""},
        {{"alias=info", "realaddress=" + std::string(181, 'r')},
         Field("", "info", alias_rest),
         Field("An alias and its real address hold at most 180 characters each.", std::string(181, 'r'),
               address_rest),
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed.front().Line());
        const std::string page = Create("newalias", "alias", c.typed);
        EXPECT_NE(page.find("<td>" + c.alias), std::string::npos) << page;
        EXPECT_NE(page.find("<td>" + c.address), std::string::npos) << page;
    }
    EXPECT_FALSE(std::filesystem::exists(temp_.path() / "ALIAS.DAT"));

    const std::string done = Create("newalias", "alias", {"alias=info", "realaddress=bob@x"});
    EXPECT_NE(done.find("<H3>New alias <U>info</U> created.</H3><BR><form method=\"POST\""),
              std::string::npos)
        << done;
    // The same alias again is refused, and the form keeps it.
    const std::string again = Create("newalias", "alias", {"alias=info", "realaddress=carol@x"});
    EXPECT_NE(again.find("<td>" + Field("An alias named info already exists.", "info", alias_rest)),
              std::string::npos)
        << again;
    EXPECT_NE(again.find("<td>" + Field("", "carol@x", address_rest)), std::string::npos) << again;
}

TEST(RefillFormFragment, FieldsAreFoundAsABrowserReadsTheTag) {
    // Quoted either way or not at all, in any letter case; other tags that start alike are left.
    const std::string fragment =
        "<form><inputs name=a><INPUT NAME='accountname'><input type=text name=fullname><input "
        "data-x=\"name=alias\" name=\"alias\"></form>";
    testing_support::TestMachine machine;
    text::LogList log{10};
    corvane::CorvaneContext context{machine.machine(), log};
    const corvane::CorvaneSettings settings;
    const pages::PageRequest request(context, settings, "admin");
    const pages::Html html = pages::RefillFormFragment(
        request, fragment, {"accountname=x", "fullname=y", "alias=z"}, {"accountname", "fullname", "alias"},
        pages::SaveOutcome::Refused(pages::Html("<b>no</b>"), "alias"));
    EXPECT_EQ(html.str(),
              "<form><inputs name=a><INPUT value=\"x\" NAME='accountname'><input value=\"y\" type=text "
              "name=fullname><b>no</b><input value=\"z\" data-x=\"name=alias\" name=\"alias\"></form>");
}

}  // namespace
