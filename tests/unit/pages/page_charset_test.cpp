// Pages in UTF-8 on an installation whose files are in another charset, and the refusal of form
// text those files cannot store.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "../mail/mail_fixture.h"
#include "html_text.h"
#include "pages/dispatcher.h"
#include "pages/html.h"
#include "pages/mailbox_page.h"
#include "pages/status_page.h"
#include "pages_fixture.h"

namespace {

using pages_testing::Text;
using testing_support::ReadWholeFile;

std::string Refusal(std::string_view reason) {
    return "<font color=\"red\">Unable to save: " + std::string(reason) + "</font><BR>";
}

TEST(Html, InPageCharsetConvertsAllButTheTextAlreadyInIt) {
    pages::Html inner;
    inner << "<i>" << pages::PageCharsetText{"<\xC5\x82>"} << "</i>";
    pages::Html html("<p>");
    html << std::string("\xB3") << inner << pages::PageCharsetText{"\xD0\xAF"} << std::string(" \xF1")
         << pages::CharacterReference{0x142} << "</p>";
    const auto bracketed = [](std::string_view text) { return "[" + std::string(text) + "]"; };
    EXPECT_EQ(html.InPageCharset(bracketed), "[<p>\xB3<i>]&lt;\xC5\x82&gt;[</i>]\xD0\xAF[ \xF1&#322;</p>]");
    // As built, for a page in the system's charset: the pieces as they stand.
    EXPECT_EQ(html.str(), "<p>\xB3<i>&lt;\xC5\x82&gt;</i>\xD0\xAF \xF1&#322;</p>");
}

class PageCharset : public pages_testing::Installation {
protected:
    PageCharset() {
        PrepareAccounts("U;Admin;Postmaster\r\nU;bob;Zieli\xF1ski\r\n");
        locale_.system_charset = mail::CharsetId::kWindows1252;
    }

    pages::PageRequest Request(std::string_view user) {
        pages::PageRequest request(context_, settings_, user, false, &locale_);
        request.page_charset = page_charset_;
        return request;
    }
    std::string Mailbox(const http::Params& params, std::string_view user = "bob") {
        return Answered(Request(user), Concatenated({"action=mailbox"}, params));
    }
    std::string Tools(const http::Params& params) {
        return Text(pages::BuildStatusPage(Request("admin"), params));
    }
    bool Exists(std::string_view name) const { return std::filesystem::exists(temp_.path() / name); }

    mail::MailLocale locale_ = mail_testing::EnglishLocale();
    std::optional<mail::CharsetId> page_charset_;
};

TEST_F(PageCharset, FormTextTheFilesCannotHoldIsRefusedWithItsCharactersNamed) {
    struct Case {
        const char* label;
        http::Params params;
        bool tools;
        std::string reason;
        const char* unwritten;  // the file the refused save would have written
    };
    const Case cases[] = {
        {"autoreply text",
         {"service=autoreply", "save=Save", "areply=Pawe&#322; Zieli&#324;ski &#322;"},
         false,
         "The autoreply text holds characters that Corvane's files (WINDOWS-1252) cannot store: &#322; "
         "(U+0142), "
         "&#324; (U+0144).",
         "MAIL/bob/AREPLY"},
        {"addresses never to answer",
         {"service=autoreply", "save=Save", "areply=away", "exceptions=&#1071;@example.test"},
         false,
         "The addresses never to send autoreply to holds characters that Corvane's files (WINDOWS-1252) "
         "cannot "
         "store: &#1071; (U+042F).",
         "MAIL/bob/AREPLY"},
        {"any forwarding address",
         {"service=forward", "save=Save", "fwd=a@example.test", "fwd=&#128512;@example.test"},
         false,
         "A forwarding address holds characters that Corvane's files (WINDOWS-1252) cannot store: &#128512; "
         "(U+1F600).",
         "MAIL/bob/FORWARD"},
        {"a password, its characters unshown",
         {"service=modpasswd", "save=Save", "accountpasswd=p&#1071;ss"},
         false,
         "The password holds characters that Corvane's files (WINDOWS-1252) cannot store.",
         nullptr},
        {"a full name",
         {"service=newuser", "accountname=ivan", "fullname=&#1048;&#1074;&#1072;&#1085;", "accountpasswd=pw"},
         true,
         "The full name holds characters that Corvane's files (WINDOWS-1252) cannot store: &#1048; (U+0418), "
         "&#1074; (U+0432), &#1072; (U+0430), &#1085; (U+043D).",
         "MAIL/ivan"},
        {"an alias",
         {"service=alias", "alias=pawe&#322;", "realaddress=bob"},
         true,
         "The alias holds characters that Corvane's files (WINDOWS-1252) cannot store: &#322; (U+0142).",
         "ALIAS.DAT"},
    };
    for (const auto pages_in : {std::optional<mail::CharsetId>(), std::optional(mail::CharsetId::kUtf8)}) {
        page_charset_ = pages_in;
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.label) + (pages_in ? " (UTF-8 pages)" : ""));
            const std::string page = c.tools ? Tools(c.params) : Mailbox(c.params);
            EXPECT_NE(page.find(Refusal(c.reason)), std::string::npos) << page;
            if (c.unwritten) {
                EXPECT_FALSE(Exists(c.unwritten));
            }
            EXPECT_EQ(ReadWholeFile(temp_.path() / "MAIL/bob/PASSWD.CV"), "POP3_access: bobpw\r\n");
        }
    }
}

TEST_F(PageCharset, ARefusedFormShowsTheCharactersTypedNotTheirReferences) {
    // The browser, or the conversion of a UTF-8 page's form, made &#322; of what the files cannot
    // hold; "&#65;" names a character they hold and was typed as it stands.
    const std::string typed = "Pawe&#322; &#65; &amp;#322; &#322";
    const std::string shown = "Pawe&#322; &amp;#65; &amp;amp;#322; &amp;#322";
    for (const auto pages_in : {std::optional<mail::CharsetId>(), std::optional(mail::CharsetId::kUtf8)}) {
        page_charset_ = pages_in;
        SCOPED_TRACE(pages_in ? "UTF-8 pages" : "system pages");
        EXPECT_NE(Mailbox({"service=autoreply", "save=Save", "areply=" + typed, "active=on"})
                      .find("name=\"areply\">" + shown + "</textarea>"),
                  std::string::npos);
        EXPECT_NE(Mailbox({"service=forward", "save=Save", "fwd=pawe&#322;@example.test"})
                      .find("name=\"fwd\" value=\"pawe&#322;@example.test\""),
                  std::string::npos);
    }
}

TEST_F(PageCharset, ReferencesOfCharactersTheFilesHoldWereTypedAndAreStoredAsTyped) {
    locale_.system_charset = mail::CharsetId::kWindows1250;
    Mailbox({"service=autoreply", "save=Save", "areply=Pawe&#322; \xB3"});
    EXPECT_EQ(ReadWholeFile(temp_.path() / "MAIL/bob/AREPLY"), "Pawe&#322; \xB3");
}

TEST_F(PageCharset, Utf8PagesShowTheFilesTextAndTheMessagesInUtf8) {
    locale_.system_charset = mail::CharsetId::kWindows1250;
    temp_.Write("web/mailbox.sub", "<h2>Skrzynki \xB3</h2>");
    temp_.Write("MAIL/bob/00000001.CNM",
                mail_testing::Stored("From: =?KOI8-R?B?8NLJ18XU?= <ivan@example.ru>\nSubject: x\n\n"
                                     "plain \xF1\n"));
    const auto page = [&](const http::Params& params, std::string_view user) {
        return Answered(Request(user), params);
    };
    page_charset_ = mail::CharsetId::kUtf8;
    const std::string settings = page({"action=mailbox", "account=bob"}, "admin");
    EXPECT_NE(settings.find("<H2>Mailbox bob (Zieli\xC5\x84ski)</H2>"), std::string::npos) << settings;
    const std::string fragment = page({"model=mailbox"}, "admin");
    EXPECT_TRUE(fragment.starts_with("<h1>Open a mailbox</h1>\r\n<h2>Skrzynki \xC5\x82</h2>")) << fragment;
    const std::string reader = page({"action=readmail", "account=bob"}, "admin");
    EXPECT_NE(
        reader.find("From: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &lt;ivan@example.ru&gt;<BR>"),
        std::string::npos)
        << reader;
    // The undeclared body is in the system's charset.
    EXPECT_NE(reader.find("plain \xC5\x84\r\n"), std::string::npos) << reader;
    const std::string list = page({"action=mailbox", "account=bob", "service=messages"}, "admin");
    EXPECT_NE(
        list.find("<tr><td>\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 &lt;ivan@example.ru&gt;</td>"),
        std::string::npos)
        << list;

    page_charset_.reset();
    const std::string system = page({"action=mailbox", "account=bob"}, "admin");
    EXPECT_NE(system.find("<H2>Mailbox bob (Zieli\xF1ski)</H2>"), std::string::npos) << system;
}

}  // namespace
