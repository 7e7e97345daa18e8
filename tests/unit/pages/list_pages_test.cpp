#include <gtest/gtest.h>

#include "html_text.h"

#include "corvane/alias_file.h"
#include "pages/alias_list_page.h"
#include "pages/mailbox_list_page.h"
#include "pages/page_frame.h"
#include "pages_fixture.h"

namespace {

using pages_testing::Text;

class ListPages : public pages_testing::Installation {
protected:
    ListPages() {
        // Out of order, a hostile full name, and a user whose folder is missing.
        temp_.Write("MAIL/CMAIL.USR",
                    "U;maximilian;Max <b>Mustermann</b>\r\nU;Admin;Postmaster\r\nU;bob;Bob Example\r\n"
                    "U;ghost;Nobody Home\r\n");
        settings_.ShortMailboxNames = true;
        settings_.AliasFile = temp_.str() + "\\ALIAS.DAT";
    }

    std::string Mailboxes(http::Params params, std::string_view user = "admin") {
        return Text(pages::BuildMailboxList({context_, settings_, user}, params));
    }
    std::string Aliases(http::Params params, std::string_view user = "admin") {
        return Text(pages::BuildAliasList({context_, settings_, user}, params));
    }
    // The table rows of a list page, one per string.
    static std::vector<std::string> Rows(const std::string& page) {
        std::vector<std::string> rows;
        const std::size_t body = page.find("<tbody>");
        for (std::size_t at = page.find("<tr>", body); at != std::string::npos && at < page.find("</tbody>");
             at = page.find("<tr>", at + 1)) {
            rows.push_back(page.substr(at, page.find("</tr>", at) + 5 - at));
        }
        return rows;
    }
};

TEST_F(ListPages, OnlyTheAdministratorSeesTheLists) {
    const std::string denied = Text(pages::AccessDeniedText(pages::AccessDeniedForm::kWithBackLink));
    for (const char* user : {"bob", "BOBBY", ""}) {
        SCOPED_TRACE(user);
        EXPECT_EQ(Mailboxes({}, user), denied);
        EXPECT_EQ(Aliases({}, user), denied);
    }
}

TEST_F(ListPages, TheMailboxListShowsEveryUserSortedWithFiguresAndStates) {
    temp_.Write("MAIL/bob/00000001.CNM", std::string(100, 'x'));
    temp_.Write("MAIL/bob/00000002.CNM", std::string(50, 'x'));
    temp_.Write("MAIL/bob/AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n");
    temp_.Write("MAIL/bob/AR.TXT", "away");
    temp_.Write("MAIL/bob/FORWARD",
                "Forward-To : a@x.test\r\nForward-To : <b@x.test>\r\nDeliver-Also : N\r\n");
    temp_.Write("MAIL/Admin/AREPLY.CV", "on");
    temp_.Write("MAIL/maximili/AREPLY.CFG", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n");  // no text: off
    temp_.Write("MAIL/maximili/big.bin", std::string(2 * 1048576 + 5, 'x'));
    const auto links = [](std::string_view account) {
        const std::string a(account);
        return "<td><a href=\"/?action=mailbox&amp;account=" + a +
               "\">Settings</a> <a href=\"/?action=mailbox&amp;account=" + a +
               "&amp;service=messages\">Messages</a> <a href=\"/?action=mailbox&amp;account=" + a +
               "&amp;service=readmail\">Read mail</a></td></tr>";
    };
    const std::string page = Mailboxes({});
    EXPECT_EQ(
        Rows(page),
        (std::vector<std::string>{
            "<tr><td>Admin</td><td>Postmaster</td><td class=\"number\">0</td><td class=\"number\">"
            "23 bytes</td><td>on</td><td>off</td>" +
                links("Admin"),
            "<tr><td>bob</td><td>Bob Example</td><td class=\"number\">2</td><td class=\"number\">"
            "283 bytes</td><td>from 20240301 to 20240315</td><td>to a@x.test, &lt;b@x.test&gt; (not "
            "kept)</td>" +
                links("bob"),
            "<tr><td>ghost</td><td>Nobody Home</td><td colspan=\"5\">no mailbox folder</td></tr>",
            "<tr><td>maximilian</td><td>Max &lt;b&gt;Mustermann&lt;/b&gt;</td><td class=\"number\">0</td><td "
            "class=\"number\">2 MB</td><td>off</td><td>off</td>" +
                links("maximilian"),
        }))
        << page;
    EXPECT_NE(page.find("<p class=\"list-count\">4 of 4 mailboxes</p>"), std::string::npos);
}

// The settings files are found in any letter case, as Windows opens them; a folder of that name is none.
TEST_F(ListPages, TheMailboxListFindsSettingsFilesInAnyLetterCase) {
    temp_.Write("MAIL/bob/areply.cfg", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n");
    temp_.Write("MAIL/bob/ar.txt", "away");
    temp_.Write("MAIL/bob/Forward", "Forward-To : a@x.test\r\n");
    temp_.MakeFolder("MAIL/Admin/areply.cv");
    const std::vector<std::string> rows = Rows(Mailboxes({}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[0].find("<td>off</td><td>off</td>"), std::string::npos) << rows[0];
    EXPECT_NE(rows[1].find("<td>from 20240301 to 20240315</td><td>to a@x.test</td>"), std::string::npos)
        << rows[1];
}

TEST_F(ListPages, TheSearchKeepsTheMatchingRowsAndComesBackEscaped) {
    struct Case {
        const char* search;
        std::vector<std::string> mailboxes;
    };
    const Case cases[] = {
        {"", {"Admin", "bob", "ghost", "maximilian"}},
        {"  EXAMPLE ", {"bob"}},  // the full name, any letter case
        {"max", {"maximilian"}},
        {"<b>", {"maximilian"}},
        {"nobody-at-all", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.search);
        std::vector<std::string> shown;
        for (const auto& row : Rows(Mailboxes({std::string("search=") + c.search}))) {
            shown.push_back(row.substr(8, row.find("</td>") - 8));
        }
        EXPECT_EQ(shown, c.mailboxes);
    }
    const std::string page = Mailboxes({"search=\"><script>"});
    EXPECT_NE(page.find("name=\"search\" value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("0 of 4 mailboxes"), std::string::npos);
}

TEST_F(ListPages, TheAliasListIsSortedSearchableAndEscaped) {
    temp_.Write("ALIAS.DAT", corvane::AliasFileBytes({"sales=bob@x.test", "Info=alice@x.test",
                                                      "<x>=\"q\"@x.test", "abuse=Admin"}));
    const std::string page = Aliases({});
    EXPECT_EQ(Rows(page), (std::vector<std::string>{
                              "<tr><td>&lt;x&gt;</td><td>&quot;q&quot;@x.test</td></tr>",
                              "<tr><td>abuse</td><td>Admin</td></tr>",
                              "<tr><td>Info</td><td>alice@x.test</td></tr>",
                              "<tr><td>sales</td><td>bob@x.test</td></tr>",
                          }));
    EXPECT_NE(page.find("4 of 4 aliases"), std::string::npos);
    EXPECT_EQ(page.find("could not be read"), std::string::npos);
    // By alias or by address.
    EXPECT_EQ(Rows(Aliases({"search=BOB"})),
              (std::vector<std::string>{"<tr><td>sales</td><td>bob@x.test</td></tr>"}));
    EXPECT_EQ(Rows(Aliases({"search=inf"})),
              (std::vector<std::string>{"<tr><td>Info</td><td>alice@x.test</td></tr>"}));
}

TEST_F(ListPages, AMissingAliasFileListsNoneAndADamagedOneSaysSo) {
    EXPECT_TRUE(Rows(Aliases({})).empty());
    EXPECT_NE(Aliases({}).find("0 of 0 aliases"), std::string::npos);
    std::string bytes = corvane::AliasFileBytes({"info=alice@x.test", "sales=bob@x.test"});
    bytes.resize(bytes.size() - 10);
    temp_.Write("ALIAS.DAT", bytes);
    const std::string page = Aliases({});
    EXPECT_NE(page.find("<P><STRONG>The alias file could not be read whole.</STRONG></P>"),
              std::string::npos);
    settings_.AliasFile.clear();
    EXPECT_NE(Aliases({}).find("<P><STRONG>Corvane names no alias file.</STRONG></P>"), std::string::npos);
}

}  // namespace
