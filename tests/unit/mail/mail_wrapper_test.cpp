#include "mail/mail_wrapper.h"

#include <gtest/gtest.h>

#include "mail_fixture.h"

namespace {

using mail_testing::Stored;

constexpr std::string_view kBox = "<TEXTAREA ROWS=\"4\" COLS=\"72\" READONLY>\r\n";

class MailWrapper : public ::testing::Test {
protected:
    mail::TMailWrapper& Load(std::string_view message, std::string_view name = "00000001.CNM") {
        wrapper_ = std::make_unique<mail::TMailWrapper>(files_, locale_);
        wrapper_->MessageFile = temp_.Write(name, Stored(message)).string();
        wrapper_->LoadMessage();
        return *wrapper_;
    }

    static std::string Link(int part) {
        return "<a href=\"/?action=exec&msgid=00000001.CNM&account=bob&streampart=" + std::to_string(part) +
               "\">";
    }

    testing_support::TempDir temp_;
    platform::Files files_;
    mail::MailLocale locale_ = mail_testing::EnglishLocale();
    std::unique_ptr<mail::TMailWrapper> wrapper_;
};

constexpr std::string_view kAlternative =
    "Subject: alt\n"
    "Content-Type: multipart/alternative; boundary=\"XY\"\n\n"
    "--XY\nContent-Type: text/plain; charset=iso-8859-1\nContent-Transfer-Encoding: quoted-printable\n\n"
    "caf=E9\n"
    "--XY\nContent-Type: text/html\n\n<p>caf&eacute;</p>\n"
    "--XY--\n";

TEST_F(MailWrapper, APlainMessageShowsItsRawBodyAndItsDecodedPart) {
    mail::TMailWrapper& wrapper = Load("Subject: plain\n\nhello\nworld\n");
    EXPECT_EQ(wrapper.BodyHtml(true, "00000001.CNM", "bob"),
              "Body:<BR>\r\n" + std::string(kBox) + "hello\r\nworld\r\n\r\n</TEXTAREA><BR>\r\n" +
                  "MsgPart text/plain " + Link(0) + "save to file</a><BR>\r\n" + std::string(kBox) +
                  "hello\r\nworld\r\n</TEXTAREA><BR>\r\n");
    EXPECT_EQ(wrapper.BodyHtml(false, "00000001.CNM", "bob").substr(0, kBox.size()), kBox);
}

TEST_F(MailWrapper, AlternativePartsAreNumberedInWalkOrder) {
    mail::TMailWrapper& wrapper = Load(kAlternative);
    EXPECT_EQ(wrapper.BodyHtml(true, "00000001.CNM", "bob"),
              "MsgPart TEXT/PLAIN " + Link(1) + "save to file</a><BR>\r\n" + std::string(kBox) +
                  "caf\xE9\r\n</TEXTAREA><BR>\r\n" + "MsgPart TEXT/HTML " + Link(2) +
                  "save to file</a><BR>\r\n");
    EXPECT_EQ(wrapper.AttachmentsHtml("00000001.CNM", "bob"), "");
}

TEST_F(MailWrapper, AttachmentsAreListedOnlyInTheAttachmentList) {
    mail::TMailWrapper& wrapper = Load(
        "Content-Type: multipart/mixed; boundary=B\n\n"
        "--B\n\nSee the report.\n"
        "--B\nContent-Type: application/pdf; name=\"x.pdf\"\n"
        "Content-Disposition: attachment; filename=\"C:\\docs\\report.pdf\"\n"
        "Content-Description: Q1 <final>\nContent-Transfer-Encoding: base64\n\nJVBERi0=\n"
        "--B\nContent-Type: text/plain\nContent-Disposition: attachment\n\nnotes\n"
        "--B--\n");
    const std::string body = wrapper.BodyHtml(true, "00000001.CNM", "bob");
    EXPECT_NE(body.find("MsgPart text/plain " + Link(1)), std::string::npos);
    EXPECT_EQ(body.find("PDF"), std::string::npos);
    EXPECT_EQ(body.find("notes"), std::string::npos);
    EXPECT_EQ(wrapper.AttachmentsHtml("00000001.CNM", "bob"),
              "&bull; ATTACHMENT APPLICATION/PDF report.pdf Q1 &lt;final&gt;" + Link(2) +
                  " save to file</a><BR>\r\n" + "&bull; ATTACHMENT TEXT/PLAIN" + Link(3) +
                  " save to file</a><BR>\r\n");
}

TEST_F(MailWrapper, EmptyPartsEpiloguesAndEscaping) {
    // A text part whose body is empty gets its line but no text box.
    EXPECT_EQ(Load("Content-Type: text/plain\n\n").BodyHtml(true, "00000001.CNM", "bob"),
              "MsgPart TEXT/PLAIN " + Link(0) + "save to file</a><BR>\r\n");
    // One empty line after the closing delimiter is an epilogue of one line break.
    EXPECT_EQ(Load("Content-Type: multipart/mixed; boundary=B\n\n--B\n\n--B--\n\n")
                  .BodyHtml(true, "00000001.CNM", "bob"),
              "Body:<BR>\r\n" + std::string(kBox) + "\r\n\r\n</TEXTAREA><BR>\r\n" + "MsgPart text/plain " +
                  Link(1) + "save to file</a><BR>\r\n");
    // What the message holds cannot leave its text box or its link.
    const std::string hostile = Load("Subject: \"<b>\" & co\n\n</TEXTAREA><script>x()</script>\n")
                                    .BodyHtml(true, "a\"b&c.CNM", "b o\"b");
    EXPECT_EQ(hostile.find("<script>"), std::string::npos);
    EXPECT_EQ(hostile.find("</TEXTAREA><script>"), std::string::npos);
    EXPECT_NE(hostile.find("msgid=a%22b%26c.CNM&account=b%20o%22b&streampart=0"), std::string::npos);
    EXPECT_EQ(wrapper_->SubjectLine(true), "Subject: &quot;&lt;b&gt;&quot; &amp; co<BR>\r\n");
    // An entity the sender wrote is shown as the text it is.
    EXPECT_EQ(Load("Subject: Tom &lt;b&gt; &amp; Jerry\n\n").SubjectLine(true),
              "Subject: Tom &amp;lt;b&amp;gt; &amp;amp; Jerry<BR>\r\n");
}

TEST_F(MailWrapper, HeaderLines) {
    mail::TMailWrapper& wrapper = Load(
        "From: =?ISO-8859-1?Q?Ren=E9?= <rene@example.test>\n"
        "To: a@example.test, <b@example.test>\n"
        "Subject: =?UTF-8?Q?=C3=A9t=C3=A9?=\n"
        "Date: Sun, 06 Nov 1994 08:49:37 GMT\n\nbody\n");
    EXPECT_EQ(wrapper.FromLine(true), "From: Ren\xE9 &lt;rene@example.test&gt;<BR>\r\n");
    EXPECT_EQ(wrapper.FromLine(false), "Ren\xE9 &lt;rene@example.test&gt;<BR>\r\n");
    EXPECT_EQ(wrapper.ToLine(true, false), "To: a@example.test, &lt;b@example.test&gt;<BR>\r\n");
    EXPECT_EQ(wrapper.ToLine(false, true), "a@example.test<BR>\r\n&lt;b@example.test&gt;<BR>\r\n");
    EXPECT_EQ(wrapper.SubjectLine(true), "Subject: \xE9t\xE9<BR>\r\n");
    EXPECT_EQ(wrapper.DateLine(true), "Date: 11/6/1994 8:49:37 AM<BR>\r\n");
    const std::string decoded = "From: Ren\xE9 &lt;rene@example.test&gt;<BR>\r\nTo: ";
    EXPECT_EQ(wrapper.RawHeaders(true).substr(0, decoded.size()), decoded);
    const std::string raw = "From: =?ISO-8859-1?Q?Ren=E9?= &lt;rene@example.test&gt;<BR>\r\n";
    EXPECT_EQ(wrapper.RawHeaders(false).substr(0, raw.size()), raw);

    // Midnight shows the date alone; no recipients leave the label alone.
    mail::TMailWrapper& midnight = Load("Date: 1 Jan 2001 00:00:00 GMT\n\n");
    EXPECT_EQ(midnight.DateLine(false), "1/1/2001<BR>\r\n");
    EXPECT_EQ(midnight.ToLine(true, false), "To: ");
}

TEST_F(MailWrapper, AMissingFileIsAnEmptyMessage) {
    mail::TMailWrapper wrapper(files_, locale_);
    wrapper.MessageFile = (temp_.path() / "missing.CNM").string();
    wrapper.LoadMessage();
    EXPECT_EQ(wrapper.FromLine(true), "From: <BR>\r\n");
    EXPECT_EQ(wrapper.DateLine(true), "Date: 12/30/1899<BR>\r\n");
    EXPECT_EQ(wrapper.BodyHtml(true, "missing.CNM", "bob"), "");
    std::string body;
    std::vector<std::string> headers;
    wrapper.StreamPart(body, 0, headers);
    EXPECT_EQ(body, "");
    EXPECT_EQ(headers, (std::vector<std::string>{
                           "Content-type: /", "Content-Disposition: attachment; filename=\"mimepart.txt\""}));
}

TEST_F(MailWrapper, DownloadsOfTheWholeMessageAndOfParts) {
    mail::TMailWrapper& whole = Load("Subject: x\n\nno final line end");
    std::string body;
    std::vector<std::string> headers;
    whole.DumpMessage(body, headers, "00001A2B.CNM");
    EXPECT_EQ(body, "Subject: x\r\n\r\nno final line end\r\n");
    EXPECT_EQ(headers,
              (std::vector<std::string>{"Content-Type: application/octet-stream; name=00001A2B.CNM",
                                        "Content-Disposition: attachment; filename=\"00001A2B.CNM\""}));
    headers.clear();
    body.clear();
    whole.DumpMessage(body, headers, "");
    EXPECT_EQ(headers[1], "Content-Disposition: attachment; filename=\"mimedump.txt\"");

    struct Case {
        std::string message;
        int part;
        std::string body;
        std::string type;
        std::string file_name;
    };
    const Case cases[] = {
        {"Content-Type: text/plain; charset=utf-8\nContent-Transfer-Encoding: base64\n\nY2Fmw6k=\n", 0,
         "caf\xE9", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 0, "", "MULTIPART/ALTERNATIVE", "mimepart.txt"},
        {std::string(kAlternative), 1, "caf\xE9\r\n", "TEXT/PLAIN", "mimepart.txt"},
        {std::string(kAlternative), 3, "", "/", "mimepart.txt"},  // beyond the last part
        {std::string(kAlternative), -1, "", "/", "mimepart.txt"},
        {"Content-Type: image/png; name=\"a\"\"b.png\"\nContent-Transfer-Encoding: base64\n\niVBO\n", 0,
         "\x89PN", "IMAGE/PNG", "a_b.png"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message.substr(0, 50) + " part " + std::to_string(c.part));
        mail::TMailWrapper& wrapper = Load(c.message);
        body.clear();
        headers.clear();
        wrapper.StreamPart(body, c.part, headers);
        EXPECT_EQ(body, c.body);
        EXPECT_EQ(headers, (std::vector<std::string>{
                               "Content-type: " + c.type,
                               "Content-Disposition: attachment; filename=\"" + c.file_name + "\""}));
    }
}

TEST_F(MailWrapper, HugeMessagesAreShownInPart) {
    const std::string line(99, 'x');
    std::string message = "Subject: big\n\n";
    for (int i = 0; i < 30000; ++i)
        message += line + "\n";  // 3 MB
    const std::string html = Load(message).BodyHtml(true, "00000001.CNM", "bob");
    EXPECT_LT(html.size(), 2 * mail::kMaxInlineTextPerMessage + 4096);
    EXPECT_NE(html.find("more bytes: save to file to see all]"), std::string::npos);

    std::string recipients;
    for (int i = 0; i < 100000; ++i)
        recipients += "r" + std::to_string(i) + "@example.test, ";
    mail::TMailWrapper& header = Load("Subject: " + std::string(4 << 20, 's') + "\nTo: " + recipients +
                                      "\nX-Long: " + std::string(4 << 20, 'l') + "\n\nbody\n");
    EXPECT_LT(header.SubjectLine(true).size(), mail::kMaxShownHeaderText + 64);
    EXPECT_LT(header.ToLine(true, false).size(), 2 * mail::kMaxShownHeaderText + 64);
    EXPECT_LT(header.RawHeaders(true).size(), 3 * mail::kMaxInlineTextPerMessage);
}

TEST(HeaderSafeFileName, QuotesBackslashesAndControlsBecomeUnderscores) {
    EXPECT_EQ(mail::HeaderSafeFileName("a\"b\\c\r\nd\te\x7F.txt"), "a_b_c__d_e_.txt");
    EXPECT_EQ(mail::HeaderSafeFileName("caf\xE9 (1).pdf"), "caf\xE9 (1).pdf");
}

}  // namespace
