#include <gtest/gtest.h>

#include <cstdio>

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

// A value that may be cut with an ellipsis, whole in its title.
std::string Cut(std::string_view text, bool focusable = true) {
    return "<span class=\"cut\" title=\"" + std::string(text) + (focusable ? "\" tabindex=\"0\">" : "\">") +
           std::string(text) + "</span>";
}

// The mailbox names of a mailbox list's rows, in their order.
std::vector<std::string> MailboxesOf(const std::vector<std::string>& rows) {
    std::vector<std::string> names;
    for (const auto& row : rows) {
        const std::size_t title = row.find("title=\"") + 7;
        names.push_back(row.substr(title, row.find('"', title) - title));
    }
    return names;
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
    const auto head = [](std::string_view account, std::string_view full_name) {
        const std::string a(account);
        return "<tr><th scope=\"row\" data-label=\"Mailbox\"><a href=\"/?action=mailbox&amp;account=" + a +
               "\">" + Cut(a, false) + "</a></th><td data-label=\"Full name\">" + Cut(full_name) + "</td>";
    };
    const auto figures = [](std::string_view messages, std::string_view size, const std::string& autoreply,
                            const std::string& forwarding) {
        return "<td class=\"number\" data-label=\"Messages\">" + std::string(messages) +
               "</td><td class=\"number\" data-label=\"Size\">" + std::string(size) +
               "</td><td data-label=\"Autoreply\">" + autoreply + "</td><td data-label=\"Forwarding\">" +
               forwarding + "</td>";
    };
    const auto links = [](std::string_view account) {
        const std::string a = "/?action=mailbox&amp;account=" + std::string(account);
        return "<td data-label=\"Pages\"><a href=\"" + a + "\">Settings</a> <a href=\"" + a +
               "&amp;service=messages\">Messages</a> <a href=\"" + a +
               "&amp;service=readmail\">Read mail</a></td></tr>";
    };
    const std::string page = Mailboxes({});
    EXPECT_EQ(Rows(page),
              (std::vector<std::string>{
                  head("Admin", "Postmaster") + figures("0", "23 bytes", "on", "off") + links("Admin"),
                  head("bob", "Bob Example") +
                      figures("2", "283 bytes", "from 2024-03-01 to 2024-03-15",
                              "to " + Cut("a@x.test") + ", " + Cut("&lt;b@x.test&gt;") + " (not kept)") +
                      links("bob"),
                  head("ghost", "Nobody Home") + "<td colspan=\"5\">No mailbox folder.</td></tr>",
                  head("maximilian", "Max &lt;b&gt;Mustermann&lt;/b&gt;") +
                      figures("0", "2 MB", "off", "off") + links("maximilian"),
              }))
        << page;
    EXPECT_NE(page.find("<p class=\"list-count\" id=\"mailbox-list-count\">4 mailboxes</p>"),
              std::string::npos);
    // Sorted by mailbox, the heading says so and offers the other way round.
    EXPECT_NE(page.find("<th scope=\"col\" aria-sort=\"ascending\"><a "
                        "href=\"/?action=users&amp;sort=mailbox&amp;order=desc\">Mailbox"),
              std::string::npos)
        << page;

    // Each column sorts its own way first; ties by mailbox name.
    struct Case {
        http::Params params;
        std::vector<std::string> mailboxes;
    };
    const Case cases[] = {
        {{"sort=mailbox", "order=desc"}, {"maximilian", "ghost", "bob", "Admin"}},
        {{"sort=name"}, {"bob", "maximilian", "ghost", "Admin"}},
        {{"sort=messages"}, {"bob", "Admin", "ghost", "maximilian"}},  // ties by name, ascending
        {{"sort=size"}, {"maximilian", "bob", "Admin", "ghost"}},
        {{"sort=size", "order=asc"}, {"ghost", "Admin", "bob", "maximilian"}},
        {{"sort=forwarding"}, {"Admin", "ghost", "maximilian", "bob"}},
        {{"sort=nonsense"}, {"Admin", "bob", "ghost", "maximilian"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front().Line());
        EXPECT_EQ(MailboxesOf(Rows(Mailboxes(c.params))), c.mailboxes);
    }
}

TEST_F(ListPages, TheMailboxListPagesFiftyAtATimeAndTheCountFollowsTheSearch) {
    std::string users;
    for (int i = 0; i < 158; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "user%03d", i);
        users += "U;" + std::string(name) + ";" + (i % 30 == 0 ? "Bob " : "Someone ") + name + "\r\n";
    }
    temp_.Write("MAIL/CMAIL.USR", users);
    struct Case {
        http::Params params;
        std::string first;
        std::size_t rows;
        std::string count;
        std::string paging;
    };
    const Case cases[] = {
        {{}, "user000", 50, "158 mailboxes, 1 to 50 shown", "Page 1 of 4"},
        {{"page=2"}, "user050", 50, "158 mailboxes, 51 to 100 shown", "Page 2 of 4"},
        {{"page=4"}, "user150", 8, "158 mailboxes, 151 to 158 shown", "Page 4 of 4"},
        {{"page=9"}, "user150", 8, "158 mailboxes, 151 to 158 shown", "Page 4 of 4"},  // beyond: the last
        {{"sort=mailbox", "order=desc", "page=2"},
         "user107",
         50,
         "158 mailboxes, 51 to 100 shown",
         "Page 2 of 4"},
        {{"search=bob"}, "user000", 6, "6 of 158 mailboxes hold \"bob\"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        const std::string page = Mailboxes(c.params);
        const auto rows = Rows(page);
        ASSERT_EQ(rows.size(), c.rows);
        EXPECT_EQ(MailboxesOf(rows).front(), c.first);
        EXPECT_NE(page.find("id=\"mailbox-list-count\">" + c.count + "</p>"), std::string::npos) << page;
        if (c.paging.empty()) {
            EXPECT_EQ(page.find("class=\"paging\""), std::string::npos);
        } else {
            EXPECT_NE(page.find(c.paging), std::string::npos);
        }
    }
    // The page links keep the sort and the search.
    EXPECT_NE(
        Mailboxes({"sort=size", "search=someone"})
            .find("<a "
                  "href=\"/?action=users&amp;search=someone&amp;sort=size&amp;order=desc&amp;page=2\">Next</"
                  "a>"),
        std::string::npos);
}

// The settings files are found in any letter case, as Windows opens them; a folder of that name is none.
TEST_F(ListPages, TheMailboxListFindsSettingsFilesInAnyLetterCase) {
    temp_.Write("MAIL/bob/areply.cfg", "4, 20240301, 20240315, 0000, 2400, AR.TXT\r\n");
    temp_.Write("MAIL/bob/ar.txt", "away");
    temp_.Write("MAIL/bob/Forward", "Forward-To : a@x.test\r\n");
    temp_.MakeFolder("MAIL/Admin/areply.cv");
    const std::vector<std::string> rows = Rows(Mailboxes({}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_NE(rows[0].find("<td data-label=\"Autoreply\">off</td><td data-label=\"Forwarding\">off</td>"),
              std::string::npos)
        << rows[0];
    EXPECT_NE(rows[1].find("<td data-label=\"Autoreply\">from 2024-03-01 to 2024-03-15</td><td "
                           "data-label=\"Forwarding\">to <span class=\"cut\" title=\"a@x.test\""),
              std::string::npos)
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
        EXPECT_EQ(MailboxesOf(Rows(Mailboxes({std::string("search=") + c.search}))), c.mailboxes);
    }
    const std::string page = Mailboxes({"search=\"><script>"});
    EXPECT_NE(page.find("name=\"search\" value=\"&quot;&gt;&lt;script&gt;\""), std::string::npos);
    EXPECT_EQ(page.find("<script>"), std::string::npos);
    EXPECT_NE(page.find("0 of 4 mailboxes hold"), std::string::npos);
}

TEST_F(ListPages, TheAliasListIsSortedSearchableEscapedAndEachRowCanBeChanged) {
    temp_.Write("ALIAS.DAT", corvane::AliasFileBytes({"sales=bob@x.test", "Info=alice@x.test",
                                                      "<x>=\"q\"@x.test", "abuse=Admin"}));
    const auto aliases = [](const std::vector<std::string>& rows) {
        std::vector<std::string> names;
        for (const auto& row : rows) {
            const std::size_t title = row.find("title=\"") + 7;
            const std::size_t address = row.find("title=\"", title) + 7;
            names.push_back(row.substr(title, row.find('"', title) - title) + "=" +
                            row.substr(address, row.find('"', address) - address));
        }
        return names;
    };
    const std::string page = Aliases({});
    EXPECT_EQ(aliases(Rows(page)), (std::vector<std::string>{"&lt;x&gt;=&quot;q&quot;@x.test", "abuse=Admin",
                                                             "Info=alice@x.test", "sales=bob@x.test"}));
    EXPECT_NE(page.find("id=\"alias-list-count\">4 aliases</p>"), std::string::npos);
    EXPECT_EQ(page.find("could not be read"), std::string::npos);
    // Each row names its record, escaped, in its edit link and its removal, which asks first.
    const std::string row = Rows(page).front();
    EXPECT_NE(row.find("<a href=\"/?action=aliases&amp;change=%3Cx%3E%3D%22q%22%40x.test\">Edit"),
              std::string::npos)
        << row;
    EXPECT_NE(
        row.find("name=\"original\" value=\"&lt;x&gt;=&quot;q&quot;@x.test\"><button type=\"submit\" "
                 "name=\"remove\" value=\"alias\" class=\"link-button\" data-confirm=\"Remove the alias "
                 "&lt;x&gt;? Mail to it is no longer delivered to &quot;q&quot;@x.test.\">"),
        std::string::npos)
        << row;
    // By alias or by address.
    EXPECT_EQ(aliases(Rows(Aliases({"search=BOB"}))), (std::vector<std::string>{"sales=bob@x.test"}));
    EXPECT_EQ(aliases(Rows(Aliases({"search=inf"}))), (std::vector<std::string>{"Info=alice@x.test"}));
    EXPECT_NE(Aliases({"search=inf"}).find("1 of 4 aliases hold \"inf\""), std::string::npos);
}

TEST_F(ListPages, AMissingAliasFileListsNoneAndADamagedOneSaysSo) {
    EXPECT_TRUE(Rows(Aliases({})).empty());
    EXPECT_NE(Aliases({}).find("0 aliases"), std::string::npos);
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
