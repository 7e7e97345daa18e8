#include "pages/dispatcher.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>

#include "pages/message_download.h"
#include "pages/page_frame.h"
#include "pages_fixture.h"
#include "support/source_paths.h"
#include "text/text.h"

namespace {

using pages_testing::Text;

using Lines = std::vector<std::string>;

// The lines of html added after a template's head, "<head>".
Lines AfterHead(std::string_view html) {
    Lines lines = {"<head>"};
    for (auto& line : text::SplitLines(html))
        lines.push_back(std::move(line));
    return lines;
}

class Dispatcher : public pages_testing::Installation {
protected:
    // The page's lines after the template's head; for a download, no lines at all.
    Lines Dispatch(const http::Params& params, std::string_view user) {
        const auto answer = pages::DispatchAction({context_, settings_, user}, params, WebRoot());
        const auto* page = std::get_if<http::GeneratedPage>(&answer);
        return page ? AfterHead(page->html) : Lines{};
    }
    // The download the request asks for, if it is one, with the message file its route found.
    std::optional<pages::Download> DownloadOf(const http::Params& params, std::string_view user) {
        const pages::PageRequest request(context_, settings_, user);
        const pages::Route& route = *pages::ChooseRoute(request, params, WebRoot()).route;
        if (route.action != "exec") return std::nullopt;
        return pages::PrepareDownload(request, params, route.mailbox(request, params));
    }
    // The parameters the chosen route adds after the request's own.
    Lines AddedBy(const http::Params& params, std::string_view user) {
        Lines added;
        for (const auto& param :
             pages::ChooseRoute({context_, settings_, user}, params, WebRoot()).route->added_params)
            added.push_back(std::string(param.name) + "=" + std::string(param.value));
        return added;
    }
    bool Changes(const http::Params& params, std::string_view user, std::string_view method = "GET") {
        pages::PageRequest request(context_, settings_, user);
        request.method = method;
        return pages::ChangesState(*pages::ChooseRoute(request, params, WebRoot()).route, params);
    }
};

TEST_F(Dispatcher, AdministratorWithoutModelOrActionGetsTheToolsSectionsAfterItsOwn) {
    for (const char* first : {"service=log", "model=status"}) {
        SCOPED_TRACE(first);
        EXPECT_EQ(AddedBy({first}, "Admin"),
                  (Lines{"service=status", "service=queue", "service=disk", "service=audit"}));
    }
    EXPECT_EQ(AddedBy({"action=users"}, "Admin"), Lines{});
}

// The administrator's pages come in the administrator's template, everybody else's in the owners'.
TEST_F(Dispatcher, ThePageNamesTheTemplateOfTheUsersRole) {
    struct Case {
        http::Params params;
        const char* user;
        const char* template_name;
    };
    const Case cases[] = {
        {{"action=tools"}, "Admin", "template.html"},
        {{}, "admin", "template.html"},  // the start page
        {{"action=mailbox"}, "admin", "template.html"},
        {{"action=mailbox"}, "bob", "usermbox.html"},
        {{"action=tools"}, "bob", "usermbox.html"},
        {{"action=mailbox", "account=bob", "password=bobpw"}, "", "usermbox.html"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.user) + (c.params.empty() ? "" : " " + c.params.front().Line()));
        const auto answer = pages::DispatchAction({context_, settings_, c.user}, c.params, WebRoot());
        ASSERT_TRUE(std::holds_alternative<http::GeneratedPage>(answer));
        EXPECT_EQ(std::get<http::GeneratedPage>(answer).template_name, c.template_name);
    }
}

// The web root's own server control form.
class ShippedControlForm : public Dispatcher {
protected:
    ShippedControlForm() {
        settings_.CorvaneDir = temp_.str() + "\\";
        std::ifstream shipped(testing_support::SourcePath("web/control.sub"), std::ios::binary);
        temp_.Write("web/control.sub", std::string(std::istreambuf_iterator<char>(shipped), {}));
    }
    std::string Page() {
        http::Params control = {"model=control"};
        std::string page;
        for (const auto& line : Dispatch(control, "admin"))
            page += line + "\n";
        return page;
    }
};

TEST_F(ShippedControlForm, OffersTheLoaderOnlyWhereThereIsOne) {
    const std::string choice =
        "<input type=\"checkbox\" name=\"loader\" value=\"1\">Start through loader.exe";
    for (const bool has_loader : {true, false}) {
        SCOPED_TRACE(has_loader ? "with a loader" : "without one");
        if (has_loader) temp_.Write("loader.exe", "#!/bin/sh\n");
        if (!has_loader) std::filesystem::remove(temp_.path() / "loader.exe");
        const std::string page = Page();
        EXPECT_EQ(page.find(choice) != std::string::npos, has_loader);
        EXPECT_EQ(page.find("<!--##loader##-->"), std::string::npos);
    }
    // Other fragments keep what looks like the marker as they have it.
    temp_.Write("web/menu.sub", "<!--##loader##-->");
    http::Params menu = {"model=menu"};
    EXPECT_EQ(Dispatch(menu, "admin")[1], "<!--##loader##-->");
}

TEST_F(ShippedControlForm, ChoosesNothingHarmfulAndShowsTheStatusAfterTheCommand) {
    const std::string page = Page();
    // What each list sends when the user changes nothing: the option marked selected, else the first.
    std::vector<std::string> defaults;
    for (std::size_t at = page.find("<select"); at != std::string::npos; at = page.find("<select", at + 1)) {
        const std::size_t end = page.find("</select>", at);
        std::size_t chosen = page.find(" selected", at);
        if (chosen > end) chosen = page.find("<option", at);
        chosen = page.rfind("<option", chosen);
        const std::size_t value = page.find("value=\"", chosen) + 7;
        defaults.push_back(page.substr(value, page.find('"', value) - value));
    }
    EXPECT_EQ(defaults, (Lines{"", "core"}));  // no command, and the harmless poll
    EXPECT_NE(page.find("name=\"control\" required>"), std::string::npos);
    // Form fields are sent in their order, and the page's sections follow it.
    EXPECT_LT(page.find("name=\"control\""), page.find("name=\"service\" value=\"status\""));
}

TEST_F(Dispatcher, ModelsInsertTheirFragmentAndControlTurnsToTheTools) {
    temp_.Write("web/menu.sub", "<ul>\r\n<li>menu</li></ul>");
    temp_.Write("web/control.sub", "<h2>Control</h2>");
    http::Params menu = {"model=menu"};
    EXPECT_EQ(Dispatch(menu, "admin"),
              (Lines{"<head>", "<ul>", "<li>menu</li></ul>", "<BR><BR><BR><BR><BR><BR>"}));
    http::Params control = {"model=control"};
    const Lines with_fragment = Dispatch(control, "admin");
    ASSERT_GE(with_fragment.size(), 3u);
    EXPECT_EQ(with_fragment[1], "<h1>Server control</h1>");  // named by its model
    EXPECT_EQ(with_fragment[2], "<h2>Control</h2>");
    EXPECT_NE(with_fragment[6].find("<H3 align=\"left\">Corvane status: "),
              std::string::npos);  // the tools page
    EXPECT_EQ(AddedBy(control, "admin"), (Lines{"statusicon=1"}));

    temp_.Write("secret.sub", "outside the web root");
    http::Params escape = {"model=..\\secret"};
    EXPECT_EQ(Dispatch(escape, "admin"), (Lines{"<head>", "<BR><BR><BR><BR><BR><BR>"}));
    // An empty fragment adds nothing, but "control" still turns to the tools page.
    temp_.Write("web/control.sub", "");
    http::Params empty = {"model=control", "action=x"};
    EXPECT_NE(Dispatch(empty, "admin")[2].find("<table width=\"760\""), std::string::npos);
    // Without the file, "control" has no effect.
    std::filesystem::remove(temp_.path() / "web" / "control.sub");
    http::Params missing = {"model=control"};
    EXPECT_EQ(Dispatch(missing, "admin"), (Lines{"<head>", "<BR><BR><BR><BR><BR><BR>"}));
}

TEST_F(Dispatcher, EveryoneButTheAdministratorReachesTheMailboxBranch) {
    // A refusal ends with the back link and the frame's closing pieces.
    const auto refused = [](std::string_view title, const std::string& message) {
        return AfterHead("<h1>" + std::string(title) + "</h1>\r\n" + message +
                         Text(pages::SectionSeparator()) + Text(pages::BackRow(pages::BackToStatusPage())) +
                         "</TABLE>\r\n" + Text(pages::PageFrameClose()));
    };
    struct Case {
        http::Params params;
        std::string user;
        Lines output;
    };
    const Case cases[] = {
        {{"action=tools"},
         "",
         refused("Mailbox name not given", "<P><STRONG>Mailbox name not given.</STRONG></P>")},
        {{"model=control", "action=tools", "account=bob", "password=nope"},
         "",
         refused("Wrong password", "<P><STRONG>The password for mailbox bob is wrong.</STRONG></P>")},
        {{"action=aliases", "account=Admin"},
         "bob",
         refused("Access denied", "<p>You do not have sufficient privileges to access this document.</p>\r")},
        {{"action=logs", "account=Admin"},
         "bob",
         refused("Access denied", "<p>You do not have sufficient privileges to access this document.</p>\r")},
        {{"action=users", "account=Admin"},
         "bob",
         refused("Access denied", "<p>You do not have sufficient privileges to access this document.</p>\r")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.front().Line() + " as " + c.user);
        http::Params params = c.params;
        EXPECT_EQ(Dispatch(params, c.user), c.output);
    }
    // Granted: any action of an owner shows the mailbox settings page.
    http::Params granted = {"action=users"};
    std::string settings_page;
    for (const auto& line : Dispatch(granted, "bob"))
        settings_page += line;
    EXPECT_NE(settings_page.find("<h1>Your mailbox</h1>"), std::string::npos) << settings_page;
    EXPECT_EQ(session_.Lines(), (Lines{"Getting mailbox info for bob", "Getting mailbox info for bob"}));

    // With no postmaster known (Corvane not found), nobody is the administrator.
    settings_.PostmasterName.clear();
    http::Params params = {"action=users"};
    EXPECT_EQ(Dispatch(params, ""),
              refused("Mailbox name not given", "<P><STRONG>Mailbox name not given.</STRONG></P>"));
}

TEST_F(Dispatcher, ActionsAreCutToEightCharactersAndUnknownOnesSaySo) {
    http::Params params = {"action=readmailXYZ", "account=bob"};
    std::string reader;
    for (const auto& line : Dispatch(params, "admin"))
        reader += line;
    EXPECT_NE(reader.find("Mail directory: "), std::string::npos);
    http::Params unknown = {"action=readmai"};
    EXPECT_EQ(Dispatch(unknown, "admin"), (Lines{"<head>", "<H2>Unknown request</H2>"}));
    http::Params empty_action = {"model=none"};
    EXPECT_EQ(Dispatch(empty_action, "admin"), (Lines{"<head>", "<BR><BR><BR><BR><BR><BR>"}));
}

TEST_F(Dispatcher, TheReaderAndDownloadsByRole) {
    temp_.Write("MAIL/bob/00000001.CNM", "Subject: hi\r\n\r\nbody\r\n");
    const auto shows_reader = [](const Lines& lines) {
        for (const auto& line : lines)
            if (line.find("Message file: 00000001.CNM") != std::string::npos) return true;
        return false;
    };
    http::Params owner = {"action=mailbox", "service=readmail"};
    EXPECT_TRUE(shows_reader(Dispatch(owner, "bob")));
    // Only the administrator reaches the reader through "readmail" itself.
    http::Params owner_readmail = {"action=readmail"};
    EXPECT_FALSE(shows_reader(Dispatch(owner_readmail, "bob")));

    // A download empties the page, head included, and hands over the file it found.
    http::Params download = {"action=exec", "account=bob", "msgid=00000001.CNM", "streammsg=1"};
    const auto prepared = DownloadOf(download, "admin");
    ASSERT_TRUE(prepared);
    EXPECT_EQ(prepared->MsgPath, settings_.MailboxRoot + "bob\\00000001.CNM");

    // An owner downloads from their own mailbox only, whatever account or folder the request names.
    temp_.Write("MAIL/maximili/00000001.CNM", "Subject: not bob's\r\n\r\n");
    temp_.Write("elsewhere/00000001.CNM", "Subject: not bob's either\r\n\r\n");
    const std::string elsewhere = "maildir=" + temp_.str() + "\\elsewhere";
    struct Case {
        http::Params params;
        std::string user;
        std::string msg_path;  // empty: no download
    };
    const Case cases[] = {
        {download, "bob", settings_.MailboxRoot + "bob\\00000001.CNM"},
        {{"action=exec", "account=maximili", "msgid=00000001.CNM", "streampart=1"},
         "bob",
         settings_.MailboxRoot + "bob\\00000001.CNM"},
        {{"action=exec", elsewhere, "msgid=00000001.CNM", "streampart=1"},
         "bob",
         settings_.MailboxRoot + "bob\\00000001.CNM"},
        {{"ACTION=exec", "Account=maximili", "MAILDIR=x", "msgid=00000001.CNM", "streammsg=1"},
         "bob",
         settings_.MailboxRoot + "bob\\00000001.CNM"},
        {{"action=exec", "msgid=..\\maximili\\00000001.CNM", "streammsg=1"}, "bob", ""},
        {{"action=exec", "msgid=00000002.CNM", "streammsg=1"}, "bob", ""},
        // The administrator keeps every mailbox and its folders...
        {{"action=exec", "account=maximili", "msgid=00000001.CNM", "streammsg=1"},
         "admin",
         settings_.MailboxRoot + "maximili\\00000001.CNM"},
        {{"action=exec", "maildir=" + settings_.MailboxRoot + "maximili", "msgid=00000001.CNM",
          "streammsg=1"},
         "admin",
         settings_.MailboxRoot + "maximili\\00000001.CNM"},
        // ... but no folder outside the mailbox root.
        {{"action=exec", elsewhere, "msgid=00000001.CNM", "streammsg=1"}, "admin", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params[1].Line() + " as " + c.user);
        const auto decided = DownloadOf(c.params, c.user);
        ASSERT_TRUE(decided);
        EXPECT_EQ(decided->MsgPath, c.msg_path);
    }
    // Without a login nobody owns a mailbox: the request is the mailbox page's.
    EXPECT_FALSE(DownloadOf(download, ""));
}

// Which requests change something, as the pages that answer the administrator declare it.
TEST_F(Dispatcher, TheListsAndTheLogsPageAreTheAdministratorsActions) {
    struct Case {
        http::Params params;
        const char* shows;
    };
    const Case cases[] = {
        {{"action=users"}, "<h1>Mailboxes</h1>"},
        {{"action=aliases"}, "<h1>Aliases</h1>"},
        {{"action=logs"}, "<H2>Logs</H2>"},
        {{"action=logs", "find=x", "days=3"}, "<H2>Log search</H2>"},
        {{"action=logs", "trace=A0001234"}, "<H2>Message trace</H2>"},
        {{"action=mailbox", "service=messages", "account=bob"}, "<H2>Messages: bob</H2>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.back().Line());
        http::Params params = c.params;
        std::string page;
        for (const auto& line : Dispatch(params, "admin"))
            page += line;
        EXPECT_NE(page.find(c.shows), std::string::npos) << page;
    }
}

TEST_F(Dispatcher, ChangingRequestsAreTheSavesControlsAndDeletions) {
    struct Case {
        http::Params params;
        bool changes;
        std::string_view method = "GET";
    };
    const Case cases[] = {
        {{"action=mailbox", "service=autoreply", "save=Save"}, true},
        // The lock changes only by its button, an alias only by its form's, which posts.
        {{"action=mailbox", "service=removelock", "remove=lock"}, true},
        {{"action=mailbox", "service=removelock"}, false},
        {{"action=aliases", "original=a=b", "save=Save"}, true, "POST"},
        {{"action=aliases", "original=a=b", "remove=alias"}, true, "POST"},
        {{"action=aliases", "change=a=b"}, false},
        {{"action=tools", "SERVICE=NewUser"}, true},
        {{"action=tools", "service=alias"}, true},
        {{"action=tools", "control=exit"}, true},
        {{"action=tools", "pause=smtp"}, true},
        {{"action=tools", "unpause=smtp"}, true},
        {{"action=tools", "poll=pop3"}, true},
        {{"action=readmail", "delmsg=Delete", "msgid=00000001.CNM"}, true},
        {{"action=mailbox", "service=autoreply"}, false},
        {{"action=tools", "service=status"}, false},
        {{"action=readmail", "msgid=00000001.CNM"}, false},
        {{"saved=1", "services=alias"}, false},
        {{"action=users", "search=x"}, false},
        {{"action=aliases"}, false},
        {{"action=logs"}, false},
        {{"action=logs", "find=x"}, false},
        {{"action=logs", "trace=x"}, false},
        {{"action=mailbox", "service=messages", "page=2"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.params.back().Line());
        EXPECT_EQ(Changes(c.params, "admin", c.method), c.changes);
    }
    // An owner's request is the mailbox page's, or the reader's, whatever action it names.
    const Case owner_cases[] = {
        {{"action=mailbox", "service=readmail", "delmsg=Delete"}, true},
        {{"action=tools", "save=Save"}, true},
        {{"action=tools", "control=exit"}, false},
        {{"action=exec", "msgid=00000001.CNM", "streammsg=1"}, false},
    };
    for (const auto& c : owner_cases) {
        SCOPED_TRACE(c.params.back().Line());
        EXPECT_EQ(Changes(c.params, "bob"), c.changes);
    }
    // The control fragment leads to the status page.
    temp_.Write("web/control.sub", "<h2>Control</h2>");
    EXPECT_TRUE(Changes({"model=control", "control=exit"}, "admin"));
    // The new-user and new-alias forms' Create, whatever action it names.
    temp_.Write("web/newuser.sub", "<form></form>");
    temp_.Write("web/newalias.sub", "<form></form>");
    for (const char* model : {"model=newuser", "model=newalias"}) {
        SCOPED_TRACE(model);
        for (const char* action : {"action=tools", "action=users", "action=logs"}) {
            EXPECT_TRUE(Changes({model, action, "save=Create"}, "admin"));
        }
        EXPECT_FALSE(Changes({model}, "admin"));
    }
}

}  // namespace
