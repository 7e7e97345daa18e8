#include "pages/queue_section.h"

#include <gtest/gtest.h>

#include "html_text.h"

#include "pages_fixture.h"

namespace {

using pages_testing::Text;

constexpr const char* kControl = "FR: john\r\nOS: 261207203015\r\nBA: mary\r\n";

// The installation with a mail queue and an SMTP queue of their own.
class QueueSection : public pages_testing::Installation {
protected:
    QueueSection() {
        temp_.MakeFolder("QUEUE");
        temp_.MakeFolder("SMTPQ");
        settings_.MailQueueDir = temp_.str() + "\\QUEUE";
        settings_.SmtpQueueDir = temp_.str() + "\\SMTPQ";
    }

    std::string Section() {
        return Text(pages::RenderQueueReport(corvane::ReadQueueReport(context_, settings_)));
    }
};

TEST_F(QueueSection, ListsEachQueueAndCountsFilesBytesAndMessages) {
    temp_.Write("QUEUE/A0001234.QDF", std::string(1000, 'd'));
    temp_.Write("QUEUE/A0001234.QCF", kControl);  // 38 bytes
    temp_.Write("QUEUE/x.qdf", "abc");            // a file, not a message
    temp_.Write("QUEUE/sub/C0000001.QDF", "not scanned");
#ifndef _WIN32
    temp_.Write("QUEUE/.hidden.QDF", "hidden files are left out");
#endif
    temp_.Write("SMTPQ/B0000001.QDF", "<b>&</b>");  // no control file: listed, not counted

    EXPECT_EQ(Section(),
              "<label>Messages in queue: <I>(id, from, submitted, size, first recipient)</I>"
              "<span class=\"sr-only\"> (mail queue)</span><BR><TEXTAREA COLS=\"100\" ROWS=\"3\">"
              "A0001234  john  2026-12-07 20:30:15  (1000)  mary\r\n"
              "</TEXTAREA></label><p class=\"queue-trace\">Why is it still here? Trace: "
              "<a href=\"/?action=logs&amp;trace=A0001234&amp;days=7\">A0001234</a></p><P>"
              "Messages in queue: 1<BR>Files in queue directory: 3<BR>Total bytes: 1041<BR>"
              "SMTP queue<BR>"
              "<label>Messages in queue: <I>(id, from, submitted, size, first recipient)</I>"
              "<span class=\"sr-only\"> (SMTP queue)</span><BR><TEXTAREA COLS=\"100\" ROWS=\"3\">"
              "Error: Message file B0000001.QDF has no matching control file\r\n"
              "</TEXTAREA></label><p class=\"queue-trace\">Why is it still here? Trace: "
              "<a href=\"/?action=logs&amp;trace=B0000001&amp;days=7\">B0000001</a></p><P>"
              "Messages in SMTP queue: 0<BR>Files in SMTP queue directory: 1<BR>Total bytes: 8<BR>");
}

TEST_F(QueueSection, QueueLinesCannotCloseTheTextArea) {
    temp_.Write("QUEUE/A0001234.QDF", "d");
    temp_.Write("QUEUE/A0001234.QCF", "FR: </TEXTAREA><script>\r\nOS: 261207203015\r\nBA: \"x\"\r\n");
    const std::string html = Section();
    EXPECT_NE(
        html.find("A0001234  &lt;/TEXTAREA&gt;&lt;script&gt;  2026-12-07 20:30:15  (1)  &quot;x&quot;\r\n"),
        std::string::npos)
        << html;
    EXPECT_EQ(html.find("<script>"), std::string::npos);
}

TEST_F(QueueSection, MissingAndSharedFoldersShowOnlyWhatIsThere) {
    temp_.Write("QUEUE/A0001234.QDF", "d");
    temp_.Write("QUEUE/A0001234.QCF", kControl);
    const std::string queue = settings_.MailQueueDir;
    const std::string smtp = settings_.SmtpQueueDir;
    const std::string missing = temp_.str() + "\\NOWHERE";
    struct Case {
        std::string mail;
        std::string smtp;
        std::string page;
    };
    const std::string queue_page =
        "Messages in queue: 1<BR>Files in queue directory: 2<BR>Total bytes: 39<BR>";
    const std::string smtp_page =
        "SMTP queue<BR>Messages in SMTP queue: 0<BR>Files in SMTP queue directory: 0<BR>Total bytes: 0<BR>";
    const Case cases[] = {
        {queue, queue, queue_page},
        {queue, missing, queue_page},
        {missing, smtp, smtp_page},
        {missing, missing, ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mail + " / " + c.smtp);
        settings_.MailQueueDir = c.mail;
        settings_.SmtpQueueDir = c.smtp;
        const std::string page = Section();
        const std::string list_end = "A0001234</a></p><P>";
        const auto list = page.find(list_end);
        EXPECT_EQ(list == std::string::npos ? page : page.substr(list + list_end.size()), c.page);
    }
}

}  // namespace
