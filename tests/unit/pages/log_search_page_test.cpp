#include "pages/log_search_page.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include "pages/log_links.h"
#include "pages_fixture.h"

namespace {

using pages_testing::Text;

// An installation with a month's core log, a day's SMTP log and a mail queue, on 7 December 2026.
class LogSearchPage : public pages_testing::Installation {
protected:
    LogSearchPage() {
        clock_.SetDate(2026, 12, 7);
        settings_.Logs.core = temp_.str() + "\\LOGS\\CORV~Y~M.LOG";
        settings_.Logs.smtp_server = temp_.str() + "\\LOGS\\SMTP~Y~M~D.LOG";
        settings_.MailQueueDir = temp_.str() + "\\QUEUE";
        settings_.SmtpQueueDir = settings_.MailQueueDir;
        temp_.MakeFolder("QUEUE");
        context_.SetSettings(settings_);
    }

    std::string Page(const http::Params& params, int log_cut = 64000) {
        return Text(pages::BuildLogsPage({context_, settings_, "admin", false, nullptr, log_cut}, params));
    }
};

TEST_F(LogSearchPage, FormsKeepWhatWasAskedAndOfferOnlyLogsThatHaveAFileName) {
    const pages::PageRequest request(context_, settings_, "admin");
    EXPECT_EQ(
        Text(pages::LogSearchForms(request, {"find=<a \"b\">", "module=smtps", "days=40", "trace=x&y"}, "",
                                   true)),
        "<form method=\"GET\" action=\"/\" class=\"log-search\"><input type=\"hidden\" name=\"action\" "
        "value=\"logs\"><label>Search for <input type=\"search\" name=\"find\" size=\"30\" maxlength=\"200\" "
        "required value=\"&lt;a &quot;b&quot;&gt;\"></label> <label>in <select name=\"module\">"
        "<option value=\"\">every log</option><option value=\"core\">Core</option>"
        "<option value=\"smtps\" selected>SMTP server</option></select></label> "
        "<label>over the last <input type=\"number\" name=\"days\" min=\"1\" max=\"31\" size=\"3\" "
        "value=\"31\"> days<span class=\"sr-only\"> to search</span></label> "
        "<input type=\"submit\" value=\"Search logs\"></form>"
        "<form method=\"GET\" action=\"/\" class=\"log-search\"><input type=\"hidden\" name=\"action\" "
        "value=\"logs\"><label>Trace a message id or address <input type=\"search\" name=\"trace\" "
        "size=\"30\" maxlength=\"200\" required value=\"x&amp;y\"></label> <label>over the last "
        "<input type=\"number\" name=\"days\" min=\"1\" max=\"31\" size=\"3\" value=\"31\"> days<span "
        "class=\"sr-only\"> to trace</span></label> <input type=\"submit\" value=\"Trace\"></form>");
    // On a log's own section the form starts at that log, over one day.
    const std::string section = Text(pages::LogSearchForms(request, {"log=core"}, "core", false));
    EXPECT_NE(section.find("<option value=\"core\" selected>Core</option><option value=\"smtps\">"),
              std::string::npos);
    EXPECT_NE(section.find("value=\"1\"> days<span"), std::string::npos);
    EXPECT_EQ(section.find("name=\"trace\""), std::string::npos);
}

TEST_F(LogSearchPage, SearchShowsEscapedLinesWithTheirDateAndFileNewestFirst) {
    temp_.Write("LOGS/SMTP261207.LOG", "20261207 080000 from <a@x>\r\n20261207 090000 other\r\n");
    temp_.Write("LOGS/CORV2612.LOG", "20261206 070000 A@X delivered\r\nno stamp A@x\r\n");
    const std::string page = Page({"action=logs", "find=a@x", "days=2"});
    EXPECT_NE(
        page.find("<H2>Log search</H2><p>3 lines with \"a@x\" in every log over the last 2 days, "
                  "newest first.</p><p>No such log file: SMTP261206.LOG.</p>"
                  "<table class=\"log-lines\"><tr><th scope=\"col\">Date</th><th scope=\"col\">Log file</th>"
                  "<th scope=\"col\">Line</th></tr>"
                  "<tr><td>2026-12-07</td><td>SMTP261207.LOG</td><td><code>2026-12-07 08:00:00 from "
                  "&lt;a@x&gt;</code></td></tr>"
                  "<tr><td>2026-12-06</td><td>CORV2612.LOG</td><td><code>no stamp A@x</code></td></tr>"
                  "<tr><td>2026-12-06</td><td>CORV2612.LOG</td><td><code>2026-12-06 07:00:00 A@X delivered"
                  "</code></td></tr></table></TD></TR>"),
        std::string::npos)
        << page;

    const std::string cut = Page({"find=a@x", "module=smtps"}, 20);
    EXPECT_NE(
        cut.find("<p>1 line with \"a@x\" in SMTP server over the last 1 day, newest first.</p>"
                 "<p><strong>Only the newest 20 bytes of matching lines are shown (LogCut); older ones are "
                 "left out.</strong></p>"),
        std::string::npos)
        << cut;
    EXPECT_NE(Page({"find=nothing like it"}).find("<p>No lines found.</p>"), std::string::npos);
    const std::string unknown = Page({"find=a@x", "module=<all>"});
    EXPECT_NE(unknown.find("<p>0 lines with \"a@x\" in no log (there is none called \"&lt;all&gt;\") over"),
              std::string::npos)
        << unknown;
}

TEST_F(LogSearchPage, TraceShowsWhatTheQueueFilesSayAndTheLinesInTimeOrder) {
    temp_.Write("QUEUE/A0001234.QDF", std::string(1000, 'd'));
    temp_.Write("QUEUE/A0001234.QCF", "FR: john@example.test\r\nOS: 261207203015\r\nBA: <mary>\r\n");
    temp_.Write("LOGS/SMTP261207.LOG", "20261207 080000 queued A0001234\r\n");
    temp_.Write("LOGS/SMTP261206.LOG", "20261206 230000 received a0001234\r\n");
    temp_.Write("LOGS/CORV2612.LOG", "20261207 070000 A0001234 retry\r\n");
    const std::string page = Page({"trace=A0001234", "days=2"});
    EXPECT_NE(
        page.find(
            "<H2>Message trace</H2><p class=\"trace-summary\"><strong>No line below says how its delivery "
            "went.</strong></p><H3>In the mail queue</H3><p><code>A0001234  john@example.test  "
            "2026-12-07 20:30:15  (1000)  &lt;mary&gt;</code></p><label>Its control file"
            "<pre class=\"queue-control\">FR: john@example.test\r\nOS: 261207203015\r\nBA: "
            "&lt;mary&gt;\r\n</pre></label><p><a href=\"/?action=logs&amp;trace=john%40example.test"
            "&amp;days=2\">Trace the sender john@example.test</a> | <a href=\"/?action=logs&amp;"
            "trace=%3Cmary%3E&amp;days=2\">Trace the first recipient &lt;mary&gt;</a></p>"
            "<p>3 lines with \"A0001234\" in every log over the last 2 days, in time order.</p>"
            "<table class=\"log-lines\">"),
        std::string::npos)
        << page;
    const std::size_t received = page.find("received a0001234");
    const std::size_t retry = page.find("A0001234 retry");
    const std::size_t queued = page.find("queued A0001234");
    EXPECT_LT(received, retry);
    EXPECT_LT(retry, queued);
    EXPECT_NE(queued, std::string::npos);

    // A trace text is never a path into the queue folder.
    for (const char* text : {"trace=..\\QUEUE\\A0001234", "trace=A0001234.QDF", "trace=A00012345"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(Page({text}).find("In the mail queue"), std::string::npos);
    }
    EXPECT_NE(Page({"trace=a0001234"}).find("In the mail queue"), std::string::npos);

    // A message of an SMTP queue of its own, whose control file is missing.
    settings_.SmtpQueueDir = temp_.str() + "\\SMTPQ";
    temp_.Write("SMTPQ/B0000001.QDF", "x");
    const std::string smtp = Page({"trace=B0000001"});
    EXPECT_NE(
        smtp.find("<H2>Message trace</H2><p class=\"trace-summary\"><strong>No log line names \"B0000001\"."
                  "</strong></p><H3>In the SMTP queue</H3><p><code>Error: Message file B0000001.QDF "
                  "has no matching control file</code></p><p>0 lines with"),
        std::string::npos)
        << smtp;
}

}  // namespace
